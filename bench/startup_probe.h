#pragma once
// The child side of bench_startup: a probe, installed in the application
// object as it is built, that prints the moment a frame is painted and ends
// the process there. Needs Qt Widgets (and the process set-up) only, so a
// child linked to nothing else can use it.

#include "base/process.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPicture>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace startup_probe {

inline qint64 monotonicNs()
{
    // steady_clock is CLOCK_MONOTONIC: one clock for this process and its
    // children.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Set in a child before its application object exists. Record is the
// program stopped at the same moment as Program, once it has drawn its first
// frame again into g_recordedFrame.
enum class ChildMode { None, Bare, Program, Windows, Record };
inline ChildMode g_mode = ChildMode::None;
inline QString g_recordedFrame;

[[noreturn]] inline void reportAndExit()
{
    const qint64 now = monotonicNs();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(now), usage.ru_maxrss);
    std::fflush(stdout);
    // No teardown and none of the work queued after this moment.
    std::_Exit(0);
}

inline bool isTopLevel(QObject *object)
{
    return object->isWindowType() || (object->isWidgetType() && static_cast<QWidget *>(object)->isWindow());
}

// True when the main window shows the list's rows and the instructions.
inline bool showsListAndInstructions(const QWidget &window)
{
    const auto *list = window.findChild<QAbstractItemView *>(QStringLiteral("DBGridEh1"));
    const auto *pane = window.findChild<QTextEdit *>(QStringLiteral("rc"));
    return list && list->model() && list->model()->rowCount() > 0 && pane && !pane->toPlainText().isEmpty();
}

// Watches every object of the application. A frame is one Expose or
// UpdateRequest of a window: the probe delivers it itself, so it sees the
// moment the frame is painted and flushed.
class FrameProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (g_mode == ChildMode::Windows && m_firstFrameSeen && !m_windowsReported && everyWindowExists()) {
            m_windowsReported = true;
            // Report once the event that created them is over.
            QTimer::singleShot(0, this, &reportAndExit);
        }
        switch (event->type()) {
        case QEvent::Paint:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                m_paintedWindow = static_cast<QWidget *>(watched);
            return false;
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            if (m_inFrame || !isTopLevel(watched))
                return false;
            m_inFrame = true;
            watched->event(event);
            m_inFrame = false;
            if (m_paintedWindow)
                framePainted(*m_paintedWindow);
            m_paintedWindow = nullptr;
            return true;
        default:
            return false;
        }
    }

private:
    void framePainted(QWidget &window)
    {
        if (m_firstFrameSeen)
            return;
        if (g_mode == ChildMode::Bare)
            reportAndExit();
        if (!window.inherits("Tftangshi"))
            return;
        if (!showsListAndInstructions(window)) {
            std::fprintf(stderr, "the main window painted before it showed the list and the instructions\n");
            std::_Exit(3);
        }
        m_firstFrameSeen = true;
        if (g_mode == ChildMode::Record)
            recordFrame(window);
        if (g_mode == ChildMode::Program || g_mode == ChildMode::Record)
            reportAndExit();
    }

    // The window and its children as they paint themselves, every call
    // kept: text with its font, lines, fills and images.
    static void recordFrame(QWidget &window)
    {
        QPicture frame;
        window.render(&frame);
        if (!frame.save(g_recordedFrame)) {
            std::fprintf(stderr, "cannot save the recorded frame\n");
            std::_Exit(3);
        }
    }

    static bool everyWindowExists()
    {
        bool main = false, about = false, rotator = false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            main = main || widget->inherits("Tftangshi");
            about = about || widget->inherits("TForm3");
            rotator = rotator || widget->inherits("Tfz");
        }
        return main && about && rotator;
    }

    QWidget *m_paintedWindow = nullptr;
    bool m_inFrame = false;
    bool m_firstFrameSeen = false;
    bool m_windowsReported = false;
};

// Runs inside the application object's constructor, in children only.
inline void installProbe()
{
    if (g_mode == ChildMode::None)
        return;
    static FrameProbe probe;
    QCoreApplication::instance()->installEventFilter(&probe);
}

// The baseline: a bare QWidget shown the way the program shows its window.
inline int runBareWindow(int argc, char **argv)
{
    g_mode = ChildMode::Bare;
    prepareProcess();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(809, 612);
    window.show();
    return app.exec();
}

} // namespace startup_probe

// Each executable that includes this registers the probe once.
inline void installStartupProbe()
{
    startup_probe::installProbe();
}
Q_COREAPP_STARTUP_FUNCTION(installStartupProbe)
