// platform/DialogResponder.h
#pragma once
#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quib {

// Answers the program's prompts from a script, for tests. While it lives it is the installed
// responder (the one before is restored when it ends). Every prompt must match the next step of
// the script; a prompt that does not, or a step whose answer the box does not offer, is a
// failure: it is recorded, OnFailure is called, and the prompt gets the answer of closing it
// (Cancel where there is one), so the code under test goes on without blocking.
//
// A test fails on such a prompt through OnFailure; tests/support/TestDialogs.h wires it to the
// test framework.
class TDialogResponder : public TPromptResponder {
public:
    TDialogResponder();
    ~TDialogResponder() override;
    TDialogResponder(const TDialogResponder&) = delete;
    TDialogResponder& operator=(const TDialogResponder&) = delete;

    // A message box whose text contains textPart (and whose caption equals caption, when given)
    // is answered with answer (mrOk, mrYes, IDCANCEL, ...).
    TDialogResponder& AnswerMessage(const std::string& textPart, int answer, const std::string& caption = {});
    // An open, save or folder prompt is answered with path; an empty path cancels it.
    TDialogResponder& AnswerOpen(const std::string& path);
    TDialogResponder& AnswerSave(const std::string& path);
    TDialogResponder& AnswerFolder(const std::string& path);
    // A colour prompt is answered with Color (0x00BBGGRR), or cancelled.
    TDialogResponder& AnswerColor(uint32_t color);
    TDialogResponder& CancelColor();
    // A print prompt is answered with printing into the PDF file Path, or cancelled.
    TDialogResponder& AnswerPrint(const std::string& pdfPath);
    TDialogResponder& CancelPrint();
    // A font prompt is answered with the font Name in Size points with the Style bits and
    // Color (the prompt's character set kept), or cancelled.
    TDialogResponder& AnswerFont(const std::string& name, int size, int style = 0, uint32_t color = 0);
    TDialogResponder& CancelFont();

    TPromptReply Respond(const TPrompt& prompt) override;

    // True when every step of the script was used.
    bool AllAnswered() const;
    // The steps not used yet, one line each.
    std::string Pending() const;
    // Every prompt seen and every failure, in order.
    std::vector<TPrompt> Shown() const;
    std::vector<std::string> Failures() const;

    std::function<void(const std::string& failure)> OnFailure;

    // One line describing a prompt, for failure texts.
    static std::string Describe(const TPrompt& prompt);

private:
    struct TStep {
        TPromptKind Kind;
        std::string TextPart;
        std::string Caption;
        std::string Path;
        int Answer;
        uint32_t Color = 0;
        int FontSize = 0;
        int FontStyle = 0;
    };
    static std::string Describe(const TStep& step);
    TDialogResponder& Add(TStep step);

    mutable std::mutex Lock;
    std::deque<TStep> Script;
    std::vector<TPrompt> ShownPrompts;
    std::vector<std::string> FailureTexts;
    TPromptResponder* Previous = nullptr;
};

}  // namespace quib
