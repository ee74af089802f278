// What a JScript program sees of a new control: the properties' defaults (a script host neither
// initialises nor activates it, and still gets them), its properties under puts
// (names in any letter case), the methods that do nothing, and an error from a method not built yet.
var failures = 0;
function check(what, got, expected) {
    if (got !== expected) {
        WScript.Echo("FAIL " + what + ": got " + got + " (" + typeof got + "), expected " + expected);
        failures++;
    }
}

var c = new ActiveXObject("Ombrix_v8330");

check("IpAddress", c.IpAddress, "127.0.0.1");
check("CommandPort", c.CommandPort, 4550);
check("DataPort", c.DataPort, 5550);
check("AudioDataPort", c.AudioDataPort, 6550);
check("BandWidth", c.BandWidth, "LAN");
check("FixSize", c.FixSize, false);
check("FixWidth", c.FixWidth, 320);
check("FixHeight", c.FixHeight, 240);
check("SvrType", c.SvrType, 0);
check("DisablePWD", c.DisablePWD, false);
check("UserName", c.UserName, "");
check("Password", c.Password, "");
check("AutoLogin", c.AutoLogin, false);
check("DefaultCam", c.DefaultCam, 1);
check("AutoReConnect", c.AutoReConnect, true);
check("MaxRetries", c.MaxRetries, -1);
check("RetryInterval", c.RetryInterval, 70);
check("AutoSetCamera", c.AutoSetCamera, false);
check("WelcomeBMP", c.WelcomeBMP, "");

c.ipaddress = "10.0.0.5";
check("IPADDRESS after a put as ipaddress", c.IPADDRESS, "10.0.0.5");
c.DataPort = "6000";
check("dataport after a put as text", c.dataport, 6000);
c.DefaultCam = 0;
check("DefaultCam after a put of 0", c.DefaultCam, 1);
c.USERNAME = "viewer";
check("UserName", c.UserName, "viewer");
c.FixSize = true;
check("FixSize", c.fixsize, true);

check("CreateX()", c.CreateX(), true);
check("DestroyX()", c.DestroyX(), true);
check("GetLoginCount()", c.GetLoginCount(), 0);
check("DebugTest()", c.DebugTest(), 0);
check("EnableAlertSound(true)", c.EnableAlertSound(true), true);
check("autosnapshottofile(false)", c.autosnapshottofile(false), true);
check("IOGetDataInfo(1, 2, 3, 4)", c.IOGetDataInfo(1, 2, 3, 4), 0);
check("SetToolTipX(\"tip\")", c.SetToolTipX("tip"), true);

var number = 0;
try {
    c.StartSVRIOMonitor(true);
} catch (e) {
    number = e.number;
}
check("the error of StartSVRIOMonitor(true)", number, 0x80004001 | 0);

WScript.Quit(failures);
