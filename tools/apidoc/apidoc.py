#!/usr/bin/env python3
"""Writes docs/api.md, the reference of the control's automation surface, from the sources that
define it: the IDL (members, dispatch ids, signatures, help strings), the named codes of SetInfo and
GetInfo with their comments, the table that routes them, the switches of the codes the control
answers itself, and the wire's table of blocks and rights.

    tools/apidoc/apidoc.py [--out FILE]      writes FILE (default: docs/api.md)
    tools/apidoc/apidoc.py --check FILE [--out FILE2]
                                             fails when FILE is not what would be written (which
                                             goes to FILE2 too, when given)
"""
import argparse
import difflib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
IDL = ROOT / "res/ombrix.idl"
CODES = ROOT / "src/platform/info_code.h"
TABLE = ROOT / "src/link/info_table.h"
MULTIPLEXER = ROOT / "src/link/command_multiplexer.cpp"
QUERIES = ROOT / "src/link/server_queries.cpp"
WIRE = ROOT / "libs/wire/commands.h"
UPDATE_COMMAND = "tools/apidoc/apidoc.py"


class SourceError(Exception):
    pass


def read(path):
    return path.read_text(encoding="utf-8")


# ---- The IDL ----

MEMBER = re.compile(r'^\[id\((-?\d+)\)(?:,\s*helpstring\("((?:[^"\\]|\\.)*)"\))?[^\]]*\]\s*(.*?);$', re.S)
SIGNATURE = re.compile(r"^(\w+(?:\s*\*)?)\s+(\w+)\s*(?:\((.*)\))?$", re.S)


def parse_idl(text):
    """{interface name: {"properties": [...], "methods": [...]}}, members as dicts in IDL order."""
    interfaces = {}
    current = None
    section = None
    group = ""
    statement = []
    for raw in text.splitlines():
        line = raw.strip()
        m = re.match(r"^dispinterface\s+(\w+)", line)
        if m:
            current = interfaces.setdefault(m.group(1), {"properties": [], "methods": []})
            section, group = None, ""
            continue
        if current is None:
            continue
        if line in ("properties:", "methods:"):
            section, group = line[:-1], ""
            continue
        if line.startswith("};"):
            current = None
            continue
        if line.startswith("//"):
            if not statement:
                group = line[2:].strip()
            continue
        if not line or section is None:
            continue
        # A field takes no help string: its meaning is the comment after it.
        line, _, comment = line.partition("//")
        line = line.strip()
        if comment:
            trailing = comment.strip()
        elif not statement:
            trailing = ""
        statement.append(line)
        if not line.endswith(";"):
            continue
        whole = " ".join(statement)
        statement = []
        m = MEMBER.match(whole)
        if not m:
            raise SourceError(f"{IDL.name}: can't read the member: {whole}")
        dispid, help_text, declaration = m.groups()
        s = SIGNATURE.match(declaration.strip())
        if not s:
            raise SourceError(f"{IDL.name}: can't read the declaration: {declaration}")
        type_, name, params = s.groups()
        current[section].append({
            "id": int(dispid),
            "type": re.sub(r"\s+", "", type_).replace("*", " *"),
            "name": name,
            "params": " ".join(params.split()) if params is not None else None,
            "help": (help_text or "").replace('\\"', '"') or trailing,
            "group": group,
        })
    return interfaces


def find_clsid(text):
    m = re.search(r"\[uuid\(([0-9a-fA-F-]+)\)[^\]]*\]\s*coclass\s+Ombrix\b", text)
    if not m:
        raise SourceError(f"{IDL.name}: no coclass Ombrix")
    return m.group(1).upper()


# ---- The codes ----

ENUMERATOR = re.compile(r"^(\s+)(\w+) = (-?\d+),\s*(?://\s*(.*))?$")


def parse_codes(text):
    """[(name, number, comment)] of enum class InfoCode, with comments that run on to further lines."""
    body = re.search(r"enum class InfoCode[^{]*\{(.*?)\n\};", text, re.S)
    if not body:
        raise SourceError(f"{CODES.name}: no enum class InfoCode")
    codes = []
    for line in body.group(1).splitlines():
        m = ENUMERATOR.match(line)
        if m:
            codes.append([m.group(2), int(m.group(3)), (m.group(4) or "").strip()])
            continue
        # A comment aligned under the previous enumerator's comment continues it.
        c = re.match(r"^(\s+)//\s*(.*)$", line)
        if c and codes and len(c.group(1)) > 4 and codes[-1][2]:
            codes[-1][2] += " " + c.group(2).strip()
    return [tuple(c) for c in codes]


def table_rows(text, name):
    m = re.search(r"inline constexpr Forward " + name + r"\[\] = \{(.*?)\n\};", text, re.S)
    if not m:
        raise SourceError(f"{TABLE.name}: no table {name}")
    body = m.group(1)
    rows = {}
    for f in re.finditer(r"detail::(Busy|BlockOf)\(InfoCode::(\w+),\s*ResultForm::(\w+)\)", body):
        rows[f.group(2)] = {"param": "Zero", "data": "Block", "result": f.group(3), "busy": f.group(1) == "Busy",
                            "server": "Index", "camera": "Argument"}
    for f in re.finditer(r"\{InfoCode::(\w+),\s*ParamArg::(\w+),\s*DataArg::(\w+),\s*ResultForm::(\w+)"
                         r"(?:,\s*(true|false))?(?:,\s*ServerArg::(\w+))?(?:,\s*CameraArg::(\w+))?\s*\}", body):
        rows[f.group(1)] = {"param": f.group(2), "data": f.group(3), "result": f.group(4),
                            "busy": f.group(5) == "true", "server": f.group(6) or "Index",
                            "camera": f.group(7) or "Argument"}
    return rows


def code_list(text, name):
    m = re.search(r"inline constexpr InfoCode " + name + r"\[\] = \{(.*?)\};", text, re.S)
    if not m:
        raise SourceError(f"{TABLE.name}: no list {name}")
    return set(re.findall(r"InfoCode::(\w+)", m.group(1)))


def local_results(text):
    m = re.search(r"SetInfoLocalResult\(InfoCode code\) noexcept \{(.*?)\n\}", text, re.S)
    if not m:
        raise SourceError(f"{TABLE.name}: no SetInfoLocalResult")
    results = {}
    pending = []
    for token in re.finditer(r"case InfoCode::(\w+):|return ResultForm::(\w+);", m.group(1)):
        if token.group(1):
            pending.append(token.group(1))
        else:
            for code in pending:
                results[code] = token.group(2)
            pending = []
    return results


def function_cases(text, signature, path):
    """The InfoCode labels of the switch in the function whose definition starts with `signature`."""
    start = text.find(signature)
    if start < 0:
        raise SourceError(f"{path.name}: no {signature}")
    end = re.compile(r"^\}", re.M).search(text, start)
    return set(re.findall(r"case InfoCode::(\w+):", text[start:end.end() if end else len(text)]))


# ---- The wire's blocks ----

def parse_wire(text):
    """{command number: {"request", "reply", "right", "shape"}} and the right names by bit."""
    rights = {}
    for m in re.finditer(r"inline constexpr std::uint32_t (k\w+) = (0x[0-9A-Fa-f]+);", text):
        rights[m.group(1)] = int(m.group(2), 16)
    numbers = {}
    body = re.search(r"enum class CommandId[^{]*\{(.*?)\n\};", text, re.S)
    if not body:
        raise SourceError(f"{WIRE.name}: no enum class CommandId")
    for m in re.finditer(r"^\s+(\w+) = (\d+),", body.group(1), re.M):
        numbers[m.group(1)] = int(m.group(2))
    max_sized = re.search(r"kMaxSizedBlockBytes = (\d+);", text)
    max_sized = int(max_sized.group(1)) if max_sized else 0
    table = re.search(r"inline constexpr CommandBlock kCommandBlocks\[\] = \{(.*?)\n\};", text, re.S)
    if not table:
        raise SourceError(f"{WIRE.name}: no kCommandBlocks")
    blocks = {}
    for m in re.finditer(r"\{CommandId::(\w+),\s*([^,]+),\s*([^,]+),\s*([^,}]+)(?:,\s*BlockShape::(\w+))?",
                         table.group(1)):
        name, request, reply, right, shape = m.groups()
        blocks[numbers[name]] = {"request": size_of(request, text), "reply": size_of(reply, text),
                                 "right": right.strip().replace("right::", ""), "shape": shape or "Fixed"}
    for m in re.finditer(r"detail::Page(Command|Query)\(CommandId::(\w+)\)", table.group(1)):
        blocks[numbers[m.group(2)]] = {"request": max_sized, "reply": max_sized if m.group(1) == "Query" else 0,
                                       "right": "0", "shape": "Sized"}
    return blocks


def size_of(expression, text):
    expression = expression.strip()
    if expression.isdigit():
        return int(expression)
    total = 0
    for term in expression.split("+"):
        term = term.strip()
        if term.isdigit():
            total += int(term)
            continue
        m = re.search(r"\b" + re.escape(term) + r" = ([0-9 *]+);", text)
        if not m:
            return expression
        value = 1
        for factor in m.group(1).split("*"):
            value *= int(factor)
        total += value
    return total


# ---- Writing ----

RIGHTS = {
    "kPtz": "PTZ", "kMicrophone": "microphone", "kRecordStart": "start recording", "kRecordStop": "stop recording",
    "kCameraSettings": "camera settings", "kScheduleStart": "start schedule", "kScheduleStop": "stop schedule",
    "kIOControl": "image and I/O control", "kLocalRecord": "local recording", "kMonitorNotices": "monitor notices",
}
RESULTS = {
    "Empty": "empty", "Bool1": "BOOL 1/0", "Bool": "BOOL TRUE/FALSE", "Int": "INT", "I4": "I4", "Text": "BSTR",
}
PARAMS = {
    "Zero": "0", "One": "1", "Two": "2", "Value": "the value", "Index": "the index", "Camera": "the camera",
}


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ")


def signature(member, event=False):
    params = member["params"]
    if params is None:
        return f"{member['type']} {member['name']}"
    params = params.replace("*", " *").replace("  *", " *")
    shown = f"{member['name']}({params})"
    return shown if event else f"{member['type']} {shown}"


def data_text(row, block):
    if row["data"] == "None":
        return "none"
    if row["data"] == "Text":
        return "the text, as ANSI bytes"
    if row["data"] == "Text260":
        return "the text, in a 260-byte buffer"
    if row["data"] == "Reply52":
        return "a 52-byte reply, returned as text"
    if block is None:
        return "block at the value's address"
    if block["shape"] == "Sized":
        return f"block at the value's address: u32 count, then up to {block['request']} bytes"
    if block["shape"] == "Text":
        return f"text at the value's address, up to {block['request']} bytes"
    parts = []
    if block["request"]:
        parts.append(f"{block['request']} bytes sent")
    if block["reply"]:
        parts.append(f"{block['reply']} bytes back")
    return "block at the value's address" + (": " + ", ".join(parts) if parts else "")


def right_text(block):
    if block is None or block["right"] in ("0", ""):
        return ""
    return RIGHTS.get(block["right"], block["right"])


def generate():
    idl_text = read(IDL)
    interfaces = parse_idl(idl_text)
    dispatch = interfaces.get("_DOmbrix")
    events = interfaces.get("_DOmbrixEvents")
    if not dispatch or not events:
        raise SourceError(f"{IDL.name}: _DOmbrix or _DOmbrixEvents missing")
    codes = parse_codes(read(CODES))
    table = read(TABLE)
    set_rows = table_rows(table, "kSetInfoForwards")
    get_rows = table_rows(table, "kGetInfoForwards")
    set_address = code_list(table, "kSetInfoLocalAddressCodes")
    get_address = code_list(table, "kGetInfoLocalAddressCodes")
    set_results = local_results(table)
    set_local = function_cases(read(MULTIPLEXER), "win::Variant CommandMultiplexer::Local(", MULTIPLEXER)
    get_local = function_cases(read(QUERIES), "win::Variant ServerQueries::GetInfo(", QUERIES)
    blocks = parse_wire(read(WIRE))
    known = {name for name, _, _ in codes}
    for name in set(set_rows) | set(get_rows) | set_address | get_address | set_local | get_local:
        if name not in known:
            raise SourceError(f"InfoCode::{name} is routed but not named in {CODES.name}")

    out = []
    w = out.append
    w("# The automation reference")
    w("")
    w(f"<!-- Written by {UPDATE_COMMAND} from res/ombrix.idl, src/platform/info_code.h, "
      "src/link/info_table.h and libs/wire/commands.h. Do not edit: change those and run it. -->")
    w("")
    w("The control `Ombrix_8300.ocx` has one class, ProgID `Ombrix_v8330`, CLSID "
      f"`{{{find_clsid(idl_text)}}}`, with the dispatch interface `_DOmbrix` (its properties and "
      "methods) and the event interface `_DOmbrixEvents`. Script engines may pass any argument as a "
      "number or a text: the control converts it. A method that could not do its work answers its "
      "failure value (FALSE, 0 or -1, as its line says) and never raises an error for a bad argument.")
    w("")
    w("- [Properties](#properties)")
    w("- [Methods](#methods)")
    w("- [Events](#events)")
    w("- [SetInfo and GetInfo codes](#setinfo-and-getinfo-codes)")
    w("- [Untrusted callers](#untrusted-callers)")
    w("")

    w("## Properties")
    w("")
    w("Saved with the page's or host's settings (`PARAM` tags of an `OBJECT` tag, or the host's storage).")
    w("")
    w("| id | property | type | meaning |")
    w("|---:|---|---|---|")
    for p in dispatch["properties"]:
        w(f"| {p['id']} | `{p['name']}` | {p['type']} | {cell(p['help'])} |")
    w("")

    w("## Methods")
    group = None
    for m in dispatch["methods"]:
        if m["group"] != group or group is None:
            group = m["group"]
            w("")
            w(f"### {group or 'Camera and quality'}")
            w("")
            w("| id | method | does |")
            w("|---:|---|---|")
        w(f"| {m['id']} | `{cell(signature(m))}` | {cell(m['help'])} |")
    w("")

    w("## Events")
    w("")
    w("Fired on the thread that created the control, to every connected sink, in the order they happen. "
      "A handler may call any method, or release the control.")
    w("")
    w("| id | event | when |")
    w("|---:|---|---|")
    for e in events["methods"]:
        w(f"| {e['id']} | `{cell(signature(e, event=True))}` | {cell(e['help'])} |")
    w("")

    w("## SetInfo and GetInfo codes")
    w("")
    w("`SetInfo(code, index, camera, text, value)` and `GetInfo(code, index, text, value)` carry the "
      "commands and settings that have no method of their own. `index` names the server (0 for the one "
      "the control is logged in to), `camera` the camera. A code is either sent to the server as its "
      "generic command of the same number, or answered by the control itself; a code that is neither "
      "does nothing and answers an empty VARIANT (or FALSE where the code has a boolean form).")
    w("")
    w("Where a code takes a block, `value` holds the block's address: a by-reference VARIANT's "
      "reference, or a 32-bit integer. The block's size is fixed by the command (the Data column); the "
      "control never sends more of it, nor writes more back, than that. A sized block begins with a "
      "u32 count of the bytes that follow, which for a query is also the room for the answer.")
    w("")
    w("The Right column names the account's right that the server checks before it acts; the server "
      "refuses a command without it, and the code then reports failure. Codes without an entry need "
      "none beyond the login.")
    w("")
    w("| code | name | SetInfo | GetInfo | data | result | right | untrusted caller |")
    w("|---:|---|---|---|---|---|---|---|")
    for name, number, comment in codes:
        block = blocks.get(number)
        set_cell = get_cell = ""
        data = result = ""
        refused = []
        if name in set_rows:
            row = set_rows[name]
            where = "server `index`" if row["server"] == "Index" else "server 0"
            camera = {"Argument": "", "Zero": ", camera 0", "Current": ", the streamed camera"}[row["camera"]]
            set_cell = f"sent to {where}{camera}, parameter {PARAMS[row['param']]}"
            if row["busy"]:
                set_cell += ", under the busy notice"
            data = data_text(row, block)
            result = RESULTS[row["result"]]
            if row["data"] == "Block":
                refused.append("SetInfo refused")
        elif name in set_local:
            set_cell = "answered by the control"
            result = RESULTS[set_results.get(name, "Empty")]
            if name in set_address:
                refused.append("SetInfo refused")
                data = "block at the value's address"
        if name in get_rows:
            row = get_rows[name]
            camera = ", the streamed camera" if row["camera"] == "Current" else ""
            get_cell = f"read from server `index`{camera}"
            if row["busy"]:
                get_cell += ", under the busy notice"
            if not data:
                data = data_text(row, block)
            get_result = RESULTS[row["result"]]
            if get_result != result:
                result = f"{result} / {get_result}" if result else get_result
            refused.append("GetInfo refused")
        elif name in get_local:
            get_cell = "answered by the control"
            if name in get_address:
                refused.append("GetInfo refused")
        if not set_cell and not get_cell:
            set_cell = "nothing"
        limit = re.search(r"untrusted callers?: ([^;]*)", comment, re.I)
        if limit:
            refused.append(limit.group(1).strip())
        text = re.sub(r";?\s*untrusted callers?: [^;]*", "", comment, flags=re.I).strip()
        w(f"| {number} | `{name}` {('— ' + cell(text)) if text else ''} | {set_cell} | {get_cell} | {cell(data)} | "
          f"{result} | {right_text(block)} | {cell('; '.join(refused))} |")
    w("")

    w("## Untrusted callers")
    w("")
    w("The control is registered as safe for scripting and initialisation. A container that runs "
      "untrusted pages (a browser) says so through `IObjectSafety`; from then on the control refuses "
      "what would let a page read or write the process's memory, or write files where it chooses (a "
      "plain local file is an ordinary file on a local disk: no device, network or stream path, and no "
      "reserved device name in any part of it). "
      "Nothing else changes: the server still checks the account's rights on every command. A "
      "refused call does nothing and answers its failure value.")
    w("")
    w("| member | what an untrusted caller gets |")
    w("|---|---|")
    for m in dispatch["methods"]:
        limit = re.search(r"untrusted callers?:? ([^;]*)", m["help"], re.I)
        if limit:
            w(f"| `{m['name']}` | {cell(limit.group(1).strip())} |")
    set_refused = sorted(number for name, number, _ in codes
                         if (name in set_rows and set_rows[name]["data"] == "Block") or name in set_address)
    get_refused = sorted(number for name, number, _ in codes if name in get_rows or name in get_address)
    w(f"| `SetInfo` | refused for the codes that take a block at the value's address: "
      f"{', '.join(map(str, set_refused))} |")
    w(f"| `GetInfo` | refused for the codes that fill a block at the value's address: "
      f"{', '.join(map(str, get_refused))} |")
    for name, number, comment in codes:
        limit = re.search(r"untrusted callers?: ([^;]*)", comment, re.I)
        if limit:
            w(f"| `SetInfo` {number} | {cell(limit.group(1).strip())} |")
    w("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=pathlib.Path)
    parser.add_argument("--check", type=pathlib.Path, metavar="FILE")
    args = parser.parse_args()
    try:
        text = generate()
    except SourceError as e:
        print(f"apidoc: {e}", file=sys.stderr)
        return 2
    if args.out or not args.check:
        out = args.out or ROOT / "docs/api.md"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(text, encoding="utf-8")
    if args.check:
        current = args.check.read_text(encoding="utf-8") if args.check.exists() else ""
        if current == text:
            return 0
        sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                   str(args.check), "generated", n=1))
        print(f"\n{args.check} is out of date: run {UPDATE_COMMAND} and commit the result.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
