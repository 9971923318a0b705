// SPDX-License-Identifier: MIT
#include "passwordsource.h"

#include "textencoding.h"
#include "wipe.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

ObtainedPassword refused(QString why)
{
    return {{}, std::move(why)};
}

// The password in bytes from source; refused when they are not UTF-8 or there are none.
ObtainedPassword decodePassword(QByteArrayView bytes, const QString& source)
{
    DecodedText decoded = decodeUtf8(bytes);
    if (decoded.badByte) {
        return refused(u"the password from %1 is not valid UTF-8 at byte %2; it must be UTF-8 text"_s.arg(source).arg(
            *decoded.badByte));
    }
    if (decoded.text.isEmpty()) {
        return refused(u"the password from %1 is empty; an empty password is refused"_s.arg(source));
    }
    return {std::move(decoded.text), {}};
}

// The first line of what readBlock gives, without its line break, grown without leaving copies of it
// in freed memory; readBlock fills up to the size asked and gives the count, 0 at the end, -1 on an
// error. nullopt when more than MaxPasswordLine bytes come before a line feed or the end.
struct FirstLine
{
    QByteArray bytes;
    bool readError = false;
};

std::optional<FirstLine> readFirstLine(const std::function<qint64(char*, qint64)>& readBlock)
{
    FirstLine line;
    char block[64 * 1024];
    const ScopedWipe wipeBlock(block);
    for (;;) {
        const qint64 got = readBlock(block, static_cast<qint64>(sizeof block));
        if (got < 0) {
            line.readError = true;
            return line;
        }
        const QByteArrayView read(block, static_cast<qsizetype>(got));
        const qsizetype end = read.indexOf('\n');
        const QByteArrayView part = end < 0 ? read : read.first(end);
        // The line break may be CR LF, so a line one byte over the bound still ends well when that byte
        // is its CR; it is dropped below.
        if (line.bytes.size() + part.size() > MaxPasswordLine + 1) {
            wipeText(line.bytes);
            return std::nullopt;
        }
        if (line.bytes.capacity() - line.bytes.size() < part.size()) {
            QByteArray bigger;
            bigger.reserve(std::max(2 * line.bytes.capacity(), line.bytes.size() + part.size()));
            bigger.append(line.bytes);
            wipeText(line.bytes);
            line.bytes.swap(bigger);
        }
        line.bytes.append(part);
        if (got == 0 || end >= 0) {
            break;
        }
    }
    if (line.bytes.endsWith('\r')) {
        line.bytes.chop(1);
    }
    if (line.bytes.size() > MaxPasswordLine) {
        wipeText(line.bytes);
        return std::nullopt;
    }
    return line;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ObtainedPassword passwordFromFile(const NamedFile& file)
{
    const QString& name = file.name;
    std::optional<FirstLine> line;
    QString error;
#ifdef _WIN32
    // Unbuffered, so the password's bytes are not also left in a read buffer of the file.
    QFile handle(name);
    if (!handle.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return refused(u"cannot open the password file '%1': %2"_s.arg(name, handle.errorString()));
    }
    line = readFirstLine([&handle](char* data, qint64 size) { return handle.read(data, size); });
    error = handle.errorString();
#else
    // By the bytes the system gave, which need not be UTF-8; read straight into a buffer that is wiped.
    const QByteArray path = file.nativeName.isEmpty() ? QFile::encodeName(name) : file.nativeName;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return refused(u"cannot open the password file '%1': %2"_s.arg(name, systemError(errno)));
    }
    int readErrno = 0;
    line = readFirstLine([fd, &readErrno](char* data, qint64 size) -> qint64 {
        for (;;) {
            const ssize_t got = read(fd, data, static_cast<std::size_t>(size));
            if (got >= 0 || errno != EINTR) {
                readErrno = got < 0 ? errno : 0;
                return got;
            }
        }
    });
    close(fd);
    error = systemError(readErrno);
#endif
    if (!line) {
        return refused(u"the first line of the password file '%1' is longer than %2 bytes; the password is that "
                       u"line, so is this the right file?"_s.arg(name)
                           .arg(MaxPasswordLine));
    }
    const ScopedTextWipe wipeLine(line->bytes);
    if (line->readError) {
        return refused(u"cannot read the password file '%1': %2"_s.arg(name, error));
    }
    return decodePassword(line->bytes, u"the file '%1'"_s.arg(name));
}

} // namespace

ObtainedPassword obtainPassword(const PasswordSources& sources)
{
    if (sources.file) {
        return passwordFromFile(*sources.file);
    }
    if (sources.variable) {
        return decodePassword(*sources.variable, u"ZENTRAX_PASSWORD"_s);
    }
    std::optional<QByteArray> typed = sources.askOnTerminal ? sources.askOnTerminal() : std::nullopt;
    if (!typed) {
        return refused(
            u"no password: there is no terminal to ask on; use --password-file FILE or set ZENTRAX_PASSWORD"_s);
    }
    const ScopedTextWipe wipeTyped(*typed);
    return decodePassword(*typed, u"the terminal"_s);
}

} // namespace zentrax::cli
