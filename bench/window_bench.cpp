// SPDX-License-Identifier: MIT
// Speed and peak memory of the window, end to end and off screen: a press on Encrypt or Decrypt, or a
// paste into the text box, measured from the user's action until the box has laid out all of its new
// text and painted itself once, scrolled to the end. A case's rates count the prose's characters
// (chars_per_second) and the hexadecimal digits written, read or pasted (digits_per_second).
#include "bench/benchsupport.h"
#include "bench/peakmemory.h"
#include "codec/modaes.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "ui/frmmain.h"
#include "ui/plaintextbox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentrax::bench {
namespace {

// A shown box means the benchmark decrypted nothing.
using testing::RecordingMessageBox;

// Ordinary prose of exactly units code units: words and punctuation from a fixed pseudo-random
// sequence, sentences of 6 to 20 words, paragraphs of 300 to 600 characters ended by CR LF.
std::u16string prose(std::size_t units)
{
    constexpr std::array<std::u16string_view, 24> Words = {
        u"the",   u"window", u"of",    u"a",     u"small",  u"program", u"keeps",    u"its",
        u"text",  u"and",    u"turns", u"every", u"letter", u"into",    u"digits",   u"when",
        u"asked", u"with",   u"no",    u"more",  u"than",   u"one",     u"password", u"again"};
    std::u16string text;
    text.reserve(units + 700);
    std::uint32_t x = 0x5EED;
    const auto next = [&x](std::uint32_t range) {
        x = x * 1664525U + 1013904223U; // a linear congruential step; the top bits are the best mixed
        return (x >> 16) % range;
    };
    while (text.size() < units) {
        const std::size_t paragraphEnd = text.size() + 300 + next(301);
        while (text.size() < paragraphEnd) {
            const std::uint32_t sentence = 6 + next(15);
            for (std::uint32_t w = 0; w < sentence; ++w) {
                std::u16string_view word = Words[next(Words.size())];
                if (w == 0) {
                    text += static_cast<char16_t>(word[0] - u'a' + u'A');
                    word.remove_prefix(1);
                }
                text += word;
                text += (w + 1 < sentence) ? (next(8) == 0 ? u", " : u" ") : u". ";
            }
        }
        text.back() = u'\r'; // the sentence's last blank becomes the paragraph's CR LF
        text += u'\n';
    }
    text.resize(units);
    if (text.back() == u'\r') {
        text.back() = u'.'; // a CR cut from its LF would read as a stand-in, not as a line break
    }
    return text;
}

std::u16string ciphertextOf(const std::u16string& text)
{
    return modAES::EncryptToHex(text, codecPassword());
}

QString qtext(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// The real window, shown off screen, with the codec's password typed in.
class Window
{
public:
    Window()
        : m_window(std::make_unique<frmMain>(WindowServices{&m_box, {}, [] {}})),
          m_text(m_window->findChild<PlainTextBox*>(QStringLiteral("txtPlain")))
    {
        m_window->show();
        if (m_text == nullptr || !QTest::qWaitForWindowExposed(m_window.get())) {
            throw std::runtime_error("the window did not show");
        }
        m_window->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(qtext(codecPassword()));
    }

    PlainTextBox& text() const noexcept { return *m_text; }
    int messages() const noexcept { return m_box.shown; }

    // Puts text in the box and shows it, outside any measurement.
    void show(const std::u16string& text) const
    {
        m_text->setText(text);
        finish();
        m_text->verticalScrollBar()->setValue(0);
    }

    void press(const char* button) const
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // What the user waits for after an action: the events it posted handled, the whole text laid out,
    // the box scrolled to its end and painted once. QPlainTextEdit lays a paragraph out only when it is
    // shown or asked for its size; asking every paragraph for its bounding rectangle (what scrolling
    // past it would do) makes the figure the cost of the whole text, not of the first screenful.
    void finish() const
    {
        QCoreApplication::processEvents();
        const QTextDocument& doc = *m_text->document();
        QAbstractTextDocumentLayout& layout = *doc.documentLayout();
        qreal height = 0;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            height += layout.blockBoundingRect(block).height();
        }
        benchmark::DoNotOptimize(height);
        QScrollBar& bar = *m_text->verticalScrollBar();
        bar.setValue(bar.maximum());
        const QPixmap shown = m_text->viewport()->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }

    // Selects all and pastes what the clipboard holds, as Ctrl+A, Ctrl+V do.
    void paste() const
    {
        m_text->setFocus();
        m_text->selectAll();
        m_text->paste();
    }

private:
    RecordingMessageBox m_box;
    std::unique_ptr<frmMain> m_window;
    PlainTextBox* m_text;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setRates(benchmark::State& state, std::size_t chars, std::size_t digits)
{
    if (chars != 0) {
        state.counters["chars_per_second"] = rateOf(state, chars);
    }
    state.counters["digits_per_second"] = rateOf(state, digits);
}

// One Encrypt press on chars characters of prose shown in the box.
void encryptPress(benchmark::State& state, std::size_t chars)
{
    const Window window;
    const std::u16string text = prose(chars);
    const std::size_t digits = 4 * chars + 64;
    for (auto _ : state) {
        window.show(text);
        const Clock::time_point start = Clock::now();
        window.press("cmdEncrypt");
        window.finish();
        state.SetIterationTime(secondsSince(start));
        if (window.text().document()->characterCount() != static_cast<int>(digits) + 1) {
            state.SkipWithError("Encrypt did not show the ciphertext");
            return;
        }
    }
    setRates(state, chars, digits);
}

// One Decrypt press on the ciphertext of chars characters of prose, back to the prose.
void decryptPress(benchmark::State& state, std::size_t chars)
{
    const Window window;
    const std::u16string text = prose(chars);
    const std::u16string hex = ciphertextOf(text);
    for (auto _ : state) {
        window.show(hex);
        const Clock::time_point start = Clock::now();
        window.press("cmdDecrypt");
        window.finish();
        state.SetIterationTime(secondsSince(start));
        if (window.messages() != 0 || window.text().text() != text) {
            state.SkipWithError("Decrypt did not give the prose back");
            return;
        }
    }
    setRates(state, chars, hex.size());
}

// Select all and paste digits hexadecimal digits over an empty box, as a user pastes ciphertext.
void pasteDigits(benchmark::State& state, std::size_t digits)
{
    const Window window;
    const std::u16string hex = ciphertextOf(prose((digits - 64) / 4));
    QGuiApplication::clipboard()->setText(qtext(hex));
    for (auto _ : state) {
        window.show(u"");
        const Clock::time_point start = Clock::now();
        window.paste();
        window.finish();
        state.SetIterationTime(secondsSince(start));
        if (window.text().document()->characterCount() != static_cast<int>(hex.size()) + 1) {
            state.SkipWithError("the paste did not reach the box");
            return;
        }
    }
    setRates(state, 0, hex.size());
}

// One key typed at the end of a line of digits hexadecimal digits: Qt lays the whole paragraph out
// again for each change to it.
void keystrokeAtEnd(benchmark::State& state, std::size_t digits)
{
    const Window window;
    const std::u16string hex = ciphertextOf(prose((digits - 64) / 4));
    window.show(hex);
    PlainTextBox& box = window.text();
    box.setFocus();
    box.moveCursor(QTextCursor::End);
    window.finish();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QTest::keyClick(&box, Qt::Key_A);
        window.finish();
        state.SetIterationTime(secondsSince(start));
        if (box.document()->characterCount() != static_cast<int>(hex.size()) + 2) {
            state.SkipWithError("the key did not reach the box");
            return;
        }
        QTest::keyClick(&box, Qt::Key_Backspace);
        window.finish();
    }
    setRates(state, 0, hex.size());
}

// A text of chars characters of prose with one paragraph of ciphertext (a long run) in the middle,
// as when a user keeps a ciphertext among notes, put in the box as Decrypt does. The ciphertext
// paragraph wraps anywhere; the prose around it is laid out word by word.
void setMixedText(benchmark::State& state, std::size_t chars)
{
    const Window window;
    const std::u16string half = prose(chars / 2);
    const std::u16string hex = ciphertextOf(prose(chars / 16));
    const std::u16string text = half + u"\r\n" + hex + u"\r\n" + half;
    for (auto _ : state) {
        window.show(u"");
        const Clock::time_point start = Clock::now();
        window.text().setText(text);
        window.finish();
        state.SetIterationTime(secondsSince(start));
        if (window.text().text() != text) {
            state.SkipWithError("the text did not reach the box");
            return;
        }
    }
    setRates(state, 2 * half.size(), hex.size());
}

// The peak-memory case, run once in a fresh child process: the window and the prose are built and
// shown before the probe starts; the peak includes the ciphertext shown in the box.
const std::map<std::string, PeakCase>& peakCases()
{
    static const std::map<std::string, PeakCase> cases = {
        {"cmdEncrypt",
         [](std::size_t chars, PeakProbe& probe) {
             const Window window;
             {
                 const std::u16string text = prose(chars);
                 window.show(text);
             }
             probe.start();
             window.press("cmdEncrypt");
             window.finish();
             probe.stop();
             if (window.text().document()->characterCount() != static_cast<int>(4 * chars + 64) + 1) {
                 throw std::runtime_error("Encrypt did not show the ciphertext");
             }
         }},
    };
    return cases;
}

void registerBenchmarks()
{
    constexpr std::array<std::size_t, 3> Sizes = {10'000, 100'000, 1'000'000};
    for (const std::size_t chars : Sizes) {
        benchmark::RegisterBenchmark(("frmMain::cmdEncrypt/" + std::to_string(chars)).c_str(), encryptPress, chars)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const std::size_t chars : Sizes) {
        benchmark::RegisterBenchmark(("frmMain::cmdDecrypt/" + std::to_string(chars)).c_str(), decryptPress, chars)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const std::size_t chars : Sizes) {
        benchmark::RegisterBenchmark(("PlainTextBox::setText/mixed/" + std::to_string(chars)).c_str(), setMixedText,
                                     chars)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    constexpr std::size_t PastedDigits = 4'000'000;
    benchmark::RegisterBenchmark(("PlainTextBox::paste/" + std::to_string(PastedDigits)).c_str(), pasteDigits,
                                 PastedDigits)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PlainTextBox::keystrokeAtEnd/" + std::to_string(PastedDigits)).c_str(),
                                 keystrokeAtEnd, PastedDigits)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    constexpr std::size_t PeakChars = 1'000'000;
    for (const auto& [name, peakCase] : peakCases()) {
        benchmark::RegisterBenchmark(("frmMain::" + name + "/" + std::to_string(PeakChars) + "/peak_memory").c_str(),
                                     peakMemoryBenchmark, name, PeakChars, "per_char")
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace
} // namespace zentrax::bench

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    // Qt sees only the program's name, so every other argument is the benchmark library's.
    static int qtArgc = 1;
    const QApplication app(qtArgc, argv);
    if (const auto status = zentrax::bench::runPeakChild(argc, argv, zentrax::bench::peakCases())) {
        return *status;
    }
    zentrax::bench::registerBenchmarks();
    return zentrax::bench::runBenchmarks(argc, argv);
}
