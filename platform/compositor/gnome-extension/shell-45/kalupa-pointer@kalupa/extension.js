// Tells the kalupa gauge where the pointer is. The gauge draws through
// XWayland, which sees the pointer only over X windows; this reports the
// pointer's position and the size of the whole stage to the gauge's own name
// on the session bus, at most once every 10 ms (the gauge looks once a tick)
// and only while the gauge's name is on the bus. It draws nothing and takes
// no input.
//
// GNOME Shell 45 and later load extensions as ES modules only, so this is the
// module form of the extension that GNOME Shell 42 to 44 load through
// `imports`: the same uuid, the same reports, the same behaviour.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';

import * as PointerWatcher from 'resource:///org/gnome/shell/ui/pointerWatcher.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const GAUGE_NAME = 'org.kalupa.Gauge';

export default class PointerReporter extends Extension {
    enable() {
        this._pointerWatch = null;
        this._nameWatch = Gio.bus_watch_name(Gio.BusType.SESSION, GAUGE_NAME, Gio.BusNameWatcherFlags.NONE,
            () => this._startReports(), () => this._stopReports());
    }

    disable() {
        Gio.bus_unwatch_name(this._nameWatch);
        this._stopReports();
    }

    _startReports() {
        if (this._pointerWatch)
            return;
        // The watcher calls back only when the pointer has moved, and rests
        // while the user is idle.
        this._pointerWatch = PointerWatcher.getPointerWatcher().addWatch(10, (x, y) => this._report(x, y));
        const [x, y] = global.get_pointer();
        this._report(x, y);
    }

    _stopReports() {
        if (this._pointerWatch) {
            this._pointerWatch.remove();
            this._pointerWatch = null;
        }
    }

    _report(x, y) {
        const [width, height] = global.display.get_size();
        Gio.DBus.session.call(GAUGE_NAME, '/org/kalupa/Gauge', 'org.kalupa.Pointer', 'Moved',
            new GLib.Variant('(iiiiii)', [x, y, 0, 0, width, height]), null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}
