// A main window on a manual clock, with its message box and its quit recorded, for the window tests.
#pragma once

#include "frmmain.h"
#include "manualclock.h"
#include "modaes.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zentrax::testing {

// Stands in for the window's message box: remembers each message, and whether the busy pointer was
// still up when it showed.
class RecordingBox final : public modAES::MessageBox
{
public:
    void information(std::u16string_view prompt, std::u16string_view title) noexcept override;

    int shown = 0;
    std::u16string prompt;
    std::u16string title;
    bool busyPointerWhileShown = false;
};

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window's child called name, of type T; fails the test when there is none.
    template <typename T> T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // The text box's content as the codec gets it.
    [[nodiscard]] std::u16string plainText() const;
    // Replaces the focused control's text by text through the clipboard, as a user pasting it.
    void pasteInto(QWidget* control, const std::u16string& text) const;
    void click(const char* name) const;
    [[nodiscard]] bool bannerShown() const;

    RecordingBox box;
    ManualClock clock;
    int quits = 0;
    std::unique_ptr<frmMain> window;
};

// Types text into control as a keyboard would, one key a character (a surrogate pair is one key).
void typeText(QWidget* control, std::u16string_view text);

// Qt text from UTF-16 code units, copied exactly.
[[nodiscard]] QString qtext(std::u16string_view text);
[[nodiscard]] std::u16string utext(const QString& text);

} // namespace zentrax::testing
