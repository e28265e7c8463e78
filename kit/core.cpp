// Start-up, frame presentation, input, clock, random numbers and the few system
// services the game uses, over the backend that StartLibrary picks.
#include "archive/HostPath.h"
#include "archive/Stream.h"
#include "kit/backend.h"
#include "kit/error_output.h"
#include "kit/hooks.h"
#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/mt19937.h"
#include "kit/sjis.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Core {
    kit::WindowSettings settings;     // made before start
    kit::Backend* backend = nullptr;  // while started
    bool started = false;
    bool closed = false;
    bool closeRequested = false;
    uint64_t clockBaseNs = 0;  // the system's monotonic time at which the clock read 1000
    int presentCount = 0;
    char startFolder[260] = {};  // restored at the end; empty when getDir could not hold it
};

Core g;
Mt19937 g_random;  // seed 4357 until seeded

// A logout's TERM, a terminal's INT or HUP: the game is asked to end as its
// close button asks. The handler only sets this; the frame loop and the
// message box read it. It stays set: the process is on its way out.
std::atomic<bool> g_endSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written from a signal handler");
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

struct SignalHandlers {
    bool installed = false;
    bool caught[kEndSignalCount] = {};  // not ignored when the handlers went in
    struct sigaction before[kEndSignalCount];
};
SignalHandlers g_signals;

void OnEndSignal(int) { g_endSignal.store(true); }

// While the kit connects to the display and makes the window, nothing has been
// saved yet and no frame runs that would read the flag; a display that never
// answers would hold the start for good. The start ends at once, as one that
// failed.
void EndStartAtOnce(int) { _exit(255); }

void SetCaughtHandlers(void (*handler)(int)) {
    for (size_t i = 0; i < kEndSignalCount; ++i) {
        if (!g_signals.caught[i]) continue;
        struct sigaction sa {};
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;  // the other threads' reads and writes go on
        sigaction(kEndSignals[i], &sa, nullptr);
    }
}

// A signal that was ignored when the program started (nohup) stays ignored.
bool InstallSignalHandlers(void (*handler)(int)) {
    if (g_signals.installed) return false;
    for (size_t i = 0; i < kEndSignalCount; ++i) {
        struct sigaction& old = g_signals.before[i];
        sigaction(kEndSignals[i], nullptr, &old);
        g_signals.caught[i] = !(old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO));
    }
    SetCaughtHandlers(handler);
    g_signals.installed = true;
    return true;
}

void RestoreSignalHandlers() {
    if (!g_signals.installed) return;
    for (size_t i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &g_signals.before[i], nullptr);
    g_signals.installed = false;
}

// What made the last start fail, as "what failed: the system's reason".
std::string g_startFailure;

// The failed start's one line on standard error, after the window title.
int SayWhyTheStartFailed() {
    kit::FailStart("the kit cannot start", "");
    kit::WriteErrorLine(CP932ToUtf8(g.settings.title) + ": " + g_startFailure);
    return -1;
}

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// The backends added to the table (constant-initialised: nothing to order at
// start-up); the SDL one follows them.
constexpr size_t kMaxAddedBackends = 4;
kit::BackendEntry g_addedBackends[kMaxAddedBackends] = {};
size_t g_addedBackendCount = 0;

// The first backend of the table that is wanted; the SDL one always is.
kit::Backend& Choose() {
    for (size_t i = 0; i < g_addedBackendCount; ++i)
        if (g_addedBackends[i].wanted()) return g_addedBackends[i].get();
    return kit::SdlBackend();
}

}  // namespace

namespace kit {

bool AddBackend(const BackendEntry& entry) {
    if (g_addedBackendCount == kMaxAddedBackends) return false;
    g_addedBackends[g_addedBackendCount++] = entry;
    return true;
}

Backend& CurrentBackend() { return g.backend ? *g.backend : Choose(); }

bool EndRequested() { return g_endSignal.load(); }

void ResetSystemClock() { g.clockBaseNs = MonotonicNs(); }

int SystemClockMs() { return int(((MonotonicNs() - g.clockBaseNs) / 1000000u + 1000u) & 0x7FFFFFFFu); }

void SystemSleep(unsigned int ms) {
    // To an absolute deadline: the start of the millisecond in which the clock
    // shows ms more than it shows now. A frame that reads the clock, works and
    // sleeps the rest of its target therefore ends on the very millisecond it
    // aimed at, however late within it the system wakes the thread, and the
    // lateness never adds up from one frame to the next.
    static const bool tightTimer = prctl(PR_SET_TIMERSLACK, 1UL) == 0;  // wake within microseconds
    (void)tightTimer;
    const uint64_t now = MonotonicNs();
    const uint64_t tick = now >= g.clockBaseNs ? (now - g.clockBaseNs) / 1000000u : 0;
    const uint64_t deadline = g.clockBaseNs + (tick + ms) * 1000000u;
    timespec ts;
    ts.tv_sec = time_t(deadline / 1000000000u);
    ts.tv_nsec = long(deadline % 1000000000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void FailStart(const std::string& what, const std::string& reason) {
    if (g_startFailure.empty()) g_startFailure = reason.empty() ? what : what + ": " + reason;
}

bool ReadWholeFile(const char* path, std::string& out) {
    StreamHandle s = StreamOpen(path, 0, 1, 0);
    if (!s) return false;
    bool ok = false;
    if (StreamSeek(s, 0, 2) == 0) {
        int32_t size = StreamTell(s);
        if (size >= 0 && StreamSeek(s, 0, 0) == 0 && TryResize(out, size_t(size)))
            ok = size == 0 || StreamRead(&out[0], size_t(size), 1, s) == 1;
    }
    StreamClose(s);
    return ok;
}
}  // namespace kit

// ---- start-up and window ----

int SetWindowIconResource(int resourceId) {
    g.settings.icon = resourceId != 0;
    return 0;
}
int SetScreenMode(int width, int height, int colorBits, int) {
    return (width == kit::kScreenW && height == kit::kScreenH && (colorBits == 16 || colorBits == 32)) ? 0 : -1;
}
int ChangeWindowMode(int windowed) {
    g.settings.windowed = windowed != 0;
    const int result = g.started ? g.backend->SetWindowed(g.settings.windowed) : 0;
    if (kit::LogEnabled()) {
        kit::LogEntry e;
        e.op = "ChangeWindowMode";
        e.a = windowed;
        e.result = result;
        kit::LogCall(e);
    }
    return result;
}
int SetResetGraphicsOnModeChange(int) { return 0; }  // our graphics never depend on the mode
int SetRunWhenInactive(int) { return 0; }            // the loop always runs
int SetWindowTitle(const char* title) {
    g.settings.title = title ? title : "";
    if (g.started) g.backend->SetTitle(g.settings.title);
    return 0;
}
int SetLogFileOutput(int) { return 0; }  // the kit never writes a log file
int SetFlipWaitForVBlank(int flag) {
    g.settings.vsync = flag != 0;
    if (g.started) g.backend->SetVsync(g.settings.vsync);
    return 0;
}
int SetDrawTarget(int) { return 0; }  // the back buffer is the only target

int StartLibrary() {
    if (g.started) return 0;
    g_startFailure.clear();
    InstallSignalHandlers(&EndStartAtOnce);
    InitFileHandles();  // -1 when an earlier start in this process set them up: nothing to do
    InitArchiveTable();
    ChangeStreamFunctions(nullptr);
    g.startFolder[0] = 0;
    StreamGetDir(g.startFolder);
    g.closed = false;
    g.closeRequested = false;
    kit::ResetSystemClock();
    g.backend = &Choose();
    bool ok = g.backend->Start(g.settings);
    if (ok) {
        // The window exists: from now on a signal ends the game at its next frame.
        SetCaughtHandlers(&OnEndSignal);
        memset(kit::BackBuffer(), 0, sizeof(uint16_t) * kit::kScreenW * kit::kScreenH);
        ok = kit::TextStart();
        if (!ok) kit::FailStart("the font library cannot start", "");
        ok = ok && kit::SoundStart();
        if (!ok) kit::TextEnd();
    }
    if (!ok) {
        g.backend->End();
        g.backend = nullptr;
        RestoreSignalHandlers();
        return SayWhyTheStartFailed();
    }
    g.started = true;
    return 0;
}

int EndLibrary() {
    if (!g.started) return 0;
    kit::SoundEnd();
    kit::TextEnd();
    kit::ReleaseGraphics();
    g.backend->End();
    g.backend = nullptr;
    if (g.startFolder[0]) StreamChangeDir(g.startFolder);
    TermArchiveTable();
    TermFileHandles();
    RestoreSignalHandlers();
    g.started = false;
    return 0;
}

// ---- frame ----

int PumpMessages() {
    if (!kit::CurrentBackend().Pump() || g.closeRequested || kit::EndRequested()) g.closed = true;
    return g.closed ? -1 : 0;
}

int PresentFrame() {
    ++g.presentCount;
    kit::CurrentBackend().Present(kit::BackBuffer());
    return 0;
}

// ---- input ----

int GetPadState(int pad) {
    if (pad < 1 || pad > 16) return 0;
    return kit::CurrentBackend().PadState(pad);
}

int GetPadCount() { return kit::CurrentBackend().PadCount(); }

int GetKeyboardSnapshot(char* keys) {
    if (!keys) return -1;
    kit::CurrentBackend().Keyboard(keys);
    return 0;
}

// ---- time and random numbers ----

int GetMillisecondCount() { return kit::CurrentBackend().ClockMs(); }

int SeedRandom(int seed) {
    g_random.Seed(uint32_t(seed));
    return 0;
}

int GetRandomUpTo(int max) {
    uint64_t v = uint64_t(g_random.Next()) * (uint64_t(uint32_t(max)) + 1u);
    return int(uint32_t(v >> 32));
}

// ---- services ----

void PrepareProcess() {
    // A launcher may close the standard streams: whatever opens next would
    // take their numbers, and every line meant for standard error (the
    // system's libraries write theirs too) would go into that file or into
    // the display's connection.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    // A write past the file-size limit fails as on a full disk, everywhere;
    // a write to a connection whose other end has gone (the display's, while
    // it resets or dies, or a standard error that nobody reads any more) fails
    // too, and the kit answers that failure itself. Only here: the kit's
    // writes count on it.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // Until the window exists a signal to end ends the start at once: the
    // files read before the kit starts are no reason to wait either.
    InstallSignalHandlers(&EndStartAtOnce);
}

void Sleep(unsigned int ms) { kit::CurrentBackend().Sleep(ms); }

void ShowMessageBox(const char* text, const char* caption) {
    // A box after the signal to end would hold a program that is to go: its
    // message goes where a box cannot be shown.
    if (kit::EndRequested()) {
        kit::PrintMessage(text ? text : "", caption ? caption : "");
        return;
    }
    // Before the kit has started, too, a signal closes the box.
    const bool ownHandlers = InstallSignalHandlers(&OnEndSignal);
    kit::CurrentBackend().MessageBox(text ? text : "", caption ? caption : "");
    if (ownHandlers) RestoreSignalHandlers();
}

bool FileExists(const char* path) {
    // As a search of the folder finds it: a folder, a FIFO or a link that
    // points nowhere under the name is there (and then fails to open) rather
    // than missing. Nothing is opened.
    struct stat st;
    return path && lstat(ToHostPath(path).c_str(), &st) == 0;
}

// ---- what the test controls set and read ----

namespace kit {
int PresentCount() { return g.presentCount; }
void RequestClose() { g.closeRequested = true; }

void ResetCore() {
    g.presentCount = 0;
    g.closeRequested = false;
    g.closed = false;
    g_endSignal.store(false);
    g.settings.windowed = true;
    g.settings.vsync = false;
    g.settings.title.clear();
    g_random = Mt19937();
    State() = DrawState();
}
}  // namespace kit
