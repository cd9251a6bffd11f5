// The kalupa gauge loads this script into KWin while it runs, to learn where
// the pointer is: XWayland, which the gauge draws through, sees the pointer
// only over X windows. The script reports the pointer's position and the
// rectangle of all screens to the gauge's own name on the session bus, at
// most once every 10 ms (the gauge looks once a tick), and always the last
// position once the pointer stops. It draws nothing and takes no input.
var report = new QTimer();
report.singleShot = true;
report.interval = 10;
report.timeout.connect(function () {
    var pointer = workspace.cursorPos;
    var screens = workspace.virtualScreenGeometry;
    callDBus("org.kalupa.Gauge", "/org/kalupa/Gauge", "org.kalupa.Pointer", "Moved",
             pointer.x, pointer.y, screens.x, screens.y, screens.width, screens.height);
});
workspace.cursorPosChanged.connect(function () {
    if (!report.active) report.start();
});
// Where the pointer is when the gauge starts, before it moves.
report.start();
