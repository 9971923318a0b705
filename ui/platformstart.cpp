// SPDX-License-Identifier: MIT
#include "ui/platformstart.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace zentrax {

namespace {

struct HeldMessage
{
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

// What startPlatform holds back; a message handler is a plain function, so it lives here. Qt may log from other
// threads, hence the lock.
std::mutex heldLock;
std::vector<HeldMessage> heldMessages;

std::string text(const char* s)
{
    return s != nullptr ? std::string(s) : std::string();
}

// The line written when Qt gives up, with its line break, for the messages Qt held (empty or blank
// ones skipped).
std::string displayFailureLine(const std::vector<std::string>& held)
{
    std::string line = "zentrax: cannot open a display";
    for (const std::string& message : held) {
        // One line, without the blanks Qt leaves around its values ("display " when none is set).
        std::string reason = message.substr(0, message.find('\n'));
        const std::size_t last = reason.find_last_not_of(" \t\r");
        reason.erase(last == std::string::npos ? 0 : last + 1);
        if (!reason.empty()) {
            line += ": " + reason;
            break;
        }
    }
    return line + '\n';
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const std::lock_guard lock(heldLock);
    if (type != QtFatalMsg) {
        heldMessages.push_back(
            {type, text(context.file), context.line, text(context.function), text(context.category), message});
        return;
    }
    std::vector<std::string> reasons;
    for (const HeldMessage& m : heldMessages) {
        // Qt's reasons are warnings and critical messages; its debug output (QT_DEBUG_PLUGINS) is not.
        if (m.type == QtWarningMsg || m.type == QtCriticalMsg) {
            reasons.push_back(m.text.toStdString());
        }
    }
    const std::string line = displayFailureLine(reasons);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Qt aborts once this handler returns; nothing it started is worth finishing.
    std::_Exit(2);
}

} // namespace

void startPlatform(const std::function<void()>& create)
{
    const QtMessageHandler previous = qInstallMessageHandler(hold);
    create();
    qInstallMessageHandler(previous);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(heldMessages);
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                         m.function.empty() ? nullptr : m.function.c_str(),
                                         m.category.empty() ? nullptr : m.category.c_str());
        if (previous != nullptr) {
            previous(m.type, context, m.text);
        } else {
            qt_message_output(m.type, context, m.text);
        }
    }
}

} // namespace zentrax
