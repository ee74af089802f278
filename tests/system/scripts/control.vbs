' What a VBScript program sees of a new control: the properties' defaults (a script host neither
' initialises nor activates it, and still gets them), its properties under puts
' (names in any letter case), the methods that do nothing, and an error from a method not built yet.
Option Explicit
Dim failures
failures = 0

Sub Check(what, got, expected)
    If TypeName(got) <> TypeName(expected) Or got <> expected Then
        WScript.Echo "FAIL " & what & ": got " & got & " (" & TypeName(got) & "), expected " & expected
        failures = failures + 1
    End If
End Sub

Dim c
Set c = CreateObject("Ombrix_v8330")

Check "IpAddress", c.IpAddress, "127.0.0.1"
Check "CommandPort", c.CommandPort, CLng(4550)
Check "DataPort", c.DataPort, CLng(5550)
Check "AudioDataPort", c.AudioDataPort, CLng(6550)
Check "BandWidth", c.BandWidth, "LAN"
Check "FixSize", c.FixSize, False
Check "FixWidth", c.FixWidth, CLng(320)
Check "FixHeight", c.FixHeight, CLng(240)
Check "SvrType", c.SvrType, CLng(0)
Check "DisablePWD", c.DisablePWD, False
Check "UserName", c.UserName, ""
Check "Password", c.Password, ""
Check "AutoLogin", c.AutoLogin, False
Check "DefaultCam", c.DefaultCam, CInt(1)
Check "AutoReConnect", c.AutoReConnect, True
Check "MaxRetries", c.MaxRetries, CLng(-1)
Check "RetryInterval", c.RetryInterval, CLng(70)
Check "AutoSetCamera", c.AutoSetCamera, False
Check "WelcomeBMP", c.WelcomeBMP, ""

c.IPADDRESS = "10.0.0.6"
Check "ipaddress after a put as IPADDRESS", c.ipaddress, "10.0.0.6"
c.CommandPort = "7000"
Check "CommandPort after a put as text", c.commandport, CLng(7000)
c.DefaultCam = -3
Check "DefaultCam after a put of -3", c.DefaultCam, CInt(1)
c.password = "s3cret"
Check "Password", c.Password, "s3cret"

Check "CreateX", c.CreateX(), True
Check "GetLoginCount", c.GetLoginCount(), CLng(0)
Check "DebugTest", c.DebugTest(), CInt(0)
Check "EnableAlertSound", c.EnableAlertSound(True), True
Check "AutoSnapShotToFile", c.AUTOSNAPSHOTTOFILE(True), True
Check "SetCntDeviceType2", c.SetCntDeviceType2(1, 2, 3, 4), CLng(0)
Check "ShowDetectRect", c.ShowDetectRect(False), True

Dim number
On Error Resume Next
c.StartSVRIOMonitor True
number = Err.Number
On Error GoTo 0
' VBScript reports E_NOTIMPL as its error 445, "Object doesn't support this action".
Check "the error of StartSVRIOMonitor True", number, CLng(445)

WScript.Quit failures
