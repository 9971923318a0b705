#include "passwordsource.h"

#include "textencoding.h"
#include "wipe.h"

#include <QByteArrayView>
#include <QFile>

#include <utility>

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

ObtainedPassword passwordFromFile(const QString& path)
{
    // Unbuffered, so the password's bytes are not also left in a read buffer of the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return refused(u"cannot open the password file '%1': %2"_s.arg(path, file.errorString()));
    }
    QByteArray line = file.readLine();
    const ScopedTextWipe wipeLine(line);
    if (file.error() != QFileDevice::NoError) {
        return refused(u"cannot read the password file '%1': %2"_s.arg(path, file.errorString()));
    }
    qsizetype length = line.size();
    if (length > 0 && line[length - 1] == '\n') {
        --length;
        if (length > 0 && line[length - 1] == '\r') {
            --length;
        }
    }
    return decodePassword(QByteArrayView(line).first(length), u"the file '%1'"_s.arg(path));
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
