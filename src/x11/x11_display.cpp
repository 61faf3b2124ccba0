#include "x11_display.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <vector>

namespace zarvo {

namespace {

struct ConnectionState {
    int traps = 0;
    int firstError = 0;
    bool lost = false;
};

// Xlib's error handlers are process-wide: errors of this program's connections are recorded here, those
// of other connections (Qt's) go to the handler that was there before.
std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<Display *, ConnectionState> &registry()
{
    static std::map<Display *, ConnectionState> connections;
    return connections;
}

// Opening and closing go one at a time: the authorization handed to Xlib is global, and a closed
// connection's address may come back for the next one.
std::mutex &openCloseMutex()
{
    static std::mutex mutex;
    return mutex;
}

XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIoErrorHandler = nullptr;

bool isOurs(Display *display)
{
    std::lock_guard lock(registryMutex());
    return registry().count(display) > 0;
}

int onProtocolError(Display *display, XErrorEvent *error)
{
    {
        std::lock_guard lock(registryMutex());
        const auto found = registry().find(display);
        if (found != registry().end()) {
            if (found->second.traps > 0 && found->second.firstError == 0)
                found->second.firstError = error->error_code;
            return 0;
        }
    }
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// Xlib's default ends the process here. For this program's connections it returns, and Xlib goes on
// to the connection's exit handler, which marks it lost.
int onConnectionBroken(Display *display)
{
    if (isOurs(display) || !previousIoErrorHandler)
        return 0;
    return previousIoErrorHandler(display);
}

void onConnectionLost(Display *display, void *)
{
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(display);
    if (found != registry().end())
        found->second.lost = true;
}

// Opening and closing hold openCloseMutex.
DisplayHandle openRegistered(const QByteArray &name)
{
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] {
        previousErrorHandler = XSetErrorHandler(onProtocolError);
        previousIoErrorHandler = XSetIOErrorHandler(onConnectionBroken);
    });
    Display *display = XOpenDisplay(name.constData());
    if (!display)
        return {};
    {
        std::lock_guard lock(registryMutex());
        registry()[display] = ConnectionState{};
    }
    XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
    return DisplayHandle(display);
}

}  // namespace

void DisplayCloser::operator()(_XDisplay *display) const
{
    std::lock_guard openClose(openCloseMutex());
    XCloseDisplay(display);
    std::lock_guard lock(registryMutex());
    registry().erase(display);
}

DisplayHandle openDisplay(const QByteArray &name, const std::optional<XAuthCookie> &cookie)
{
    std::lock_guard openClose(openCloseMutex());
    // Left in place after the connection is made: the screen feeds open their own connections to the
    // same display and need the same authorization. No cookie: the usual XAUTHORITY lookup.
    if (cookie) {
        std::vector<char> authName(cookie->name.cbegin(), cookie->name.cend());
        std::vector<char> authData(cookie->data.cbegin(), cookie->data.cend());
        XSetAuthorization(authName.data(), int(authName.size()), authData.data(), int(authData.size()));
    } else {
        XSetAuthorization(nullptr, 0, nullptr, 0);
    }
    return openRegistered(name);
}

DisplayHandle openServedDisplay(const QByteArray &name)
{
    std::lock_guard openClose(openCloseMutex());
    return openRegistered(name);
}

bool displayLost(_XDisplay *display)
{
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(display);
    return found == registry().end() || found->second.lost;
}

XErrorTrap::XErrorTrap(_XDisplay *display) : m_display(display)
{
    XSync(m_display, False);
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(m_display);
    if (found != registry().end() && found->second.traps++ == 0)
        found->second.firstError = 0;
}

XErrorTrap::~XErrorTrap()
{
    XSync(m_display, False);
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(m_display);
    if (found != registry().end())
        --found->second.traps;
}

int XErrorTrap::firstError()
{
    XSync(m_display, False);
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(m_display);
    return found == registry().end() ? 0 : found->second.firstError;
}

}  // namespace zarvo
