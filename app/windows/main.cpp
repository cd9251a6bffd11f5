#include "app/program_facts.h"
#include "gauge/form1.h"
#include "platform/profile/profile_file.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_resources.h"
#include "platform/windows/windows_session.h"

// The implementations of the two platform interfaces on Windows, chosen here
// once. A program of the Windows subsystem has no console to answer options
// on, so the command line is not looked at.
int main() {
    kalupa::Win32Toolkit toolkit(kalupa::FactsOfThisBuild());
    kalupa::WindowsResources resources;
    kalupa::ProfileFiles profiles;
    kalupa::WindowsDisplay display;
    kalupa::WindowsSession session;

    kalupa::Form1 gauge({resources, profiles, display, session}, toolkit);
    gauge.Load();
    if (toolkit.Ended()) return 0;
    gauge.Show();
    return toolkit.Run();
}
