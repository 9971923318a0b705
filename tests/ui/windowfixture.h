// SPDX-License-Identifier: MIT
// A main window on a manual clock, with its message box and its quit recorded, for the window tests.
#pragma once

#include "tests/support/mock/recordingmessagebox.h"
#include "tests/ui/manualclock.h"
#include "ui/frmmain.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zentrax::testing {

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

    RecordingMessageBox box;
    bool busyPointerWhileBoxShown = false; // whether the busy pointer was still up the last time the box showed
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
