"""The tree's layers, checked from its includes.

The program (common/, gauge/, sampling/, settings/, edge/, about/) sees the
system only through the interfaces at the top of platform/, and includes
nothing but them and the C++ standard library. Below them, each system's
folders never include another system's, the folders every system shares
include no system's folder (but for the files named after a system,
small_file_posix.cpp and the like), and nothing under platform/ reaches up
into the program or app/. Within a system, the folders are in levels: the
toolkit uses the system's services, and the services use the libraries they
wrap, never the other way. The X server's folder uses no toolkit: neither Qt
nor the folders built on it. What both window toolkits do alike
(platform/toolkit/) includes nothing but the platform interfaces, its own
headers and the C++ standard library, and only the two toolkits include it.
Within the Qt toolkit's folder, no part includes the header of what it
belongs to. Run as a script, it prints every include that breaks a rule and
exits 1.
"""

import pathlib
import re
import sys

PROGRAM = ("common", "gauge", "sampling", "settings", "edge", "about")
LINUX = ("platform/linux", "platform/proc", "platform/x11", "platform/login", "platform/qt", "platform/compositor")
WINDOWS = ("platform/windows", "platform/win32")
# Each system's folders by level, from the top: the toolkit (0), the services
# and what the toolkit takes from the system (1), the libraries they wrap (2).
# A folder includes none of a level above its own. Windows' services call the
# system directly, with no library of ours below them.
LEVELS = {"platform/qt": 0, "platform/linux": 1, "platform/proc": 2, "platform/x11": 2, "platform/login": 2,
          "platform/compositor": 2, "platform/win32": 0, "platform/windows": 1}
SHARED = ("platform/file_list", "platform/picture", "platform/profile")
# The toolkits' shared core, and the toolkits that are built on it.
TOOLKIT_CORE = "platform/toolkit"
TOOLKITS = ("platform/qt", "platform/win32")
# The Linux folders built on Qt, which the X server's folder does not include.
ON_QT = ("platform/qt", "platform/compositor", "platform/login")
# Within platform/qt, the toolkit makes the windows, and a window is made of
# its texts, bars, presenter, surface and move: the lower includes no header
# of the higher.
QT_ROOMS = {"qt_toolkit": 0, "qt_window": 1, "qt_label": 2, "qt_shape": 2, "frame_presenter": 2, "window_surface": 2,
            "window_move": 2}
QT_HEADER = re.compile(r"^Q[A-Za-z0-9]*(/|$)")

# The C++ standard library, with the C headers it takes over.
STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono cmath compare complex concepts condition_variable
coroutine cstddef cstdint cstdio cstdlib cstring ctime cwchar cwctype deque exception execution filesystem format
forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version cassert cctype cerrno cfenv cfloat cinttypes climits clocale csetjmp
csignal cstdarg cuchar assert.h ctype.h errno.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())
WINDOWS_HEADERS = re.compile(r"^(windows|windowsx|mmsystem|ocidl|olectl|ole2|objbase|shlobj|shellapi|winuser|"
                             r"wingdi|winbase|winnt|winerror|wtsapi32|dwmapi|shellscalingapi|versionhelpers)\.h$",
                             re.IGNORECASE)
INTERFACES = ("platform/gauge_services.h", "platform/window_toolkit.h", "platform/units.h", "platform/hot.h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    parts = relative.split("/")
    return "/".join(parts[:2]) if parts[0] in ("platform", "app") and len(parts) > 2 else parts[0]


def is_under(include, folders):
    return any(include == folder or include.startswith(folder + "/") for folder in folders)


def system_of_file(relative):
    """Linux or Windows for a file of a system's own, or of a shared folder named after one."""
    if is_under(relative, LINUX) or relative.startswith("app/") and not relative.startswith("app/windows/"):
        return "linux"
    if is_under(relative, WINDOWS) or relative.startswith("app/windows/"):
        return "windows"
    name = pathlib.PurePosixPath(relative).stem
    if name.endswith("_posix"):
        return "linux"
    if name.endswith("_windows"):
        return "windows"
    return None


def broken_rule(relative, bracket, include):
    """Why the include in the file breaks a layer, or None."""
    folder = folder_of(relative)
    if folder == "platform/x11" and (bracket == "<" and QT_HEADER.match(include) or is_under(include, ON_QT)):
        return "the X server's code uses no toolkit"
    if is_under(include, (TOOLKIT_CORE,)) and folder not in TOOLKITS + (TOOLKIT_CORE,):
        return "only the window toolkits include what they share"
    if folder == TOOLKIT_CORE and bracket == '"' and not (include in INTERFACES or is_under(include, (TOOLKIT_CORE,))):
        return "what the toolkits share includes only the platform interfaces"
    if bracket == "<":
        if include in STANDARD:
            return None
        if folder in PROGRAM or relative.count("/") == 1 and relative.startswith("platform/"):
            return "the program and the platform interfaces use the C++ standard library only"
        system = system_of_file(relative)
        if system is None:
            return "a folder every system shares uses the C++ standard library only"
        if system == "linux" and WINDOWS_HEADERS.match(include):
            return "Linux code includes a Windows header"
        if system == "windows" and not WINDOWS_HEADERS.match(include):
            return "Windows code includes a header of another system"
        return None
    own_level, included_level = LEVELS.get(folder), LEVELS.get(folder_of(include))
    if own_level is not None and included_level is not None and included_level < own_level:
        return "a system's lower level includes a higher one (toolkit, services, wrapped library)"
    if folder == "platform/qt" and is_under(include, ("platform/qt",)):
        own, included = (QT_ROOMS.get(pathlib.PurePosixPath(path).stem) for path in (relative, include))
        if own is not None and included is not None and included < own:
            return "a part of the Qt toolkit includes the header of what it belongs to"
    if include.startswith("app/") and not relative.startswith("app/"):
        return "only the program's entry reads the build's facts and the choice of implementations"
    if folder in PROGRAM:
        if is_under(include, PROGRAM) or include in INTERFACES:
            return None
        return "the program sees the system only through the platform interfaces"
    if relative.startswith("platform/"):
        if is_under(include, PROGRAM):
            return "the platform layer does not reach up into the program"
        own = system_of_file(relative)
        other = WINDOWS if own == "linux" else LINUX if own == "windows" else LINUX + WINDOWS
        if is_under(include, other):
            return "a system's code includes another system's folder" if own else \
                "a folder every system shares includes a system's folder"
    if relative.startswith("app/"):
        other = WINDOWS if system_of_file(relative) == "linux" else LINUX
        if is_under(include, other):
            return "a system's entry includes another system's folder"
    return None


def source_files(root):
    for folder in PROGRAM + ("platform", "app"):
        base = root / folder
        if base.is_dir():
            yield from sorted(path for path in base.rglob("*") if path.suffix in (".h", ".cpp"))


def breaks(root):
    """Every include under root that breaks a layer, as "file:line: include: why"."""
    root = pathlib.Path(root)
    found = []
    for path in source_files(root):
        relative = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                why = broken_rule(relative, match.group(1), match.group(2))
                if why:
                    found.append(f"{relative}:{number}: {match.group(2)}: {why}")
            if folder_of(relative) in PROGRAM and '"/proc' in line:
                found.append(f"{relative}:{number}: reads /proc: the program sees the system only through the "
                             "platform interfaces")
    return found


if __name__ == "__main__":
    problems = breaks(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)
