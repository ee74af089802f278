// The loader's test library.
extern "C" __declspec(dllexport) int __cdecl ProbeAnswer() {
    return 42;
}
