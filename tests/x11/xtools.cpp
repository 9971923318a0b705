// SPDX-License-Identifier: MIT
#include "tests/x11/xtools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace zentrax::testing::x11 {

// Runs an outside program for each question or input and turns its output into Qt values.
// geometry(), screenSize(), focusedWindow(), property(), click() and key() go through tool(),
// which blocks until the program ends and reports a timeout, a crash, a failed start and a
// non-zero exit status alike as nullopt. selection() runs its own process instead, because it must
// keep handling events while it waits.
std::optional<QString> tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Collects the killed process before the QProcess is destroyed.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<QRect> geometry(quint64 window)
{
    const auto out = tool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::number(window)});
    if (!out) {
        return std::nullopt;
    }
    // X=..., Y=..., WIDTH=..., HEIGHT=..., one a line.
    int values[4] = {};
    const char* names[4] = {"X", "Y", "WIDTH", "HEIGHT"};
    for (int i = 0; i < 4; ++i) {
        // MultilineOption lets ^ and $ match at each line, so the order of the lines doesn't
        // matter. The sign is accepted because a window may start left of or above the screen:
        // "X=-5" gives -5.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(names[i])),
                               QRegularExpression::MultilineOption)
                .match(*out);
        if (!m.hasMatch()) {
            return std::nullopt;
        }
        values[i] = m.captured(1).toInt();
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

std::optional<QSize> screenSize()
{
    const auto out = tool(QStringLiteral("xdotool"), {"getdisplaygeometry"});
    // "1280 1024" and a line break split into "1280" and "1024\n", hence the trim of the second
    // part below. A failed run gives an empty list and fails the same size check.
    const QStringList parts = out ? out->split(u' ', Qt::SkipEmptyParts) : QStringList();
    if (parts.size() != 2) {
        return std::nullopt;
    }
    return QSize(parts[0].toInt(), parts[1].trimmed().toInt());
}

quint64 focusedWindow()
{
    const auto out = tool(QStringLiteral("xdotool"), {"getwindowfocus", "-f"});
    // Text that isn't a number also converts to 0, so a failed run looks like no focus.
    return out ? out->trimmed().toULongLong() : 0;
}

QString property(quint64 window, const QString& name)
{
    const auto out = tool(QStringLiteral("xprop"), {"-id", QString::number(window), name});
    // Output that doesn't begin with the name gives the same empty string as a failed run.
    if (!out || !out->startsWith(name)) {
        return {};
    }
    return out->mid(name.size()).trimmed();
}

bool click(quint64 window, QPoint at, int times)
{
    // No --sync: it waits for the pointer to move, forever when it already stands there. The X server
    // handles the motion before the button anyway.
    return tool(QStringLiteral("xdotool"),
                {"mousemove", "--window", QString::number(window), QString::number(at.x()), QString::number(at.y()),
                 "click", "--repeat", QString::number(times), "--delay", "80", "1"})
        .has_value();
}

std::optional<QString> selection(const QString& name)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", name});
    if (!xclip.waitForStarted(5000)) {
        return std::nullopt;
    }
    // qWaitFor runs the event loop between checks. If this process owns the selection, a blocking
    // wait as in tool() would keep it from answering xclip, and both would stand still until the
    // timeout.
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        xclip.kill();
        xclip.waitForFinished(1000);
        return std::nullopt;
    }
    if (xclip.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    // xclip ends with status 1 and a sentence on standard error when nobody holds the selection.
    return xclip.exitCode() == 0 ? QString::fromUtf8(xclip.readAllStandardOutput()) : QString();
}

bool key(const QString& keys)
{
    // True means that xdotool succeeded, not that a window has handled the key yet.
    return tool(QStringLiteral("xdotool"), {"key", keys}).has_value();
}

} // namespace zentrax::testing::x11
