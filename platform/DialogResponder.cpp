// platform/DialogResponder.cpp
#include "platform/DialogResponder.h"

#include <algorithm>

namespace quib {

// Answers prompts from a queue of steps in place of a user. The Answer and Cancel methods append
// steps through Add, and Respond compares an incoming prompt with the front step, which it removes
// once it has matched. One mutex guards the script, the prompts seen and the failure texts, but
// not OnFailure. Construction installs the object and destruction puts back the responder found
// then, so nested responders must end in reverse order of their creation.
TDialogResponder::TDialogResponder() { Previous = SetPromptResponder(this); }

TDialogResponder::~TDialogResponder() { SetPromptResponder(Previous); }

TDialogResponder& TDialogResponder::Add(TStep step) {
    std::lock_guard guard(Lock);
    Script.push_back(std::move(step));
    return *this;
}

TDialogResponder& TDialogResponder::AnswerMessage(const std::string& textPart, int answer,
                                                  const std::string& caption) {
    return Add({TPromptKind::Message, textPart, caption, {}, answer});
}

TDialogResponder& TDialogResponder::AnswerOpen(const std::string& path) {
    // An empty path turns the step into mrCancel, but the step stays in the script and still has
    // to be met by an open prompt.
    return Add({TPromptKind::OpenFile, {}, {}, path, path.empty() ? mrCancel : mrOk});
}

TDialogResponder& TDialogResponder::AnswerSave(const std::string& path) {
    return Add({TPromptKind::SaveFile, {}, {}, path, path.empty() ? mrCancel : mrOk});
}

TDialogResponder& TDialogResponder::AnswerFolder(const std::string& path) {
    return Add({TPromptKind::Folder, {}, {}, path, path.empty() ? mrCancel : mrOk});
}

TDialogResponder& TDialogResponder::AnswerColor(uint32_t color) {
    return Add({TPromptKind::Color, {}, {}, {}, mrOk, color});
}

TDialogResponder& TDialogResponder::CancelColor() { return Add({TPromptKind::Color, {}, {}, {}, mrCancel}); }

TDialogResponder& TDialogResponder::AnswerPrint(const std::string& pdfPath) {
    return Add({TPromptKind::Print, {}, {}, pdfPath, mrOk});
}

TDialogResponder& TDialogResponder::CancelPrint() { return Add({TPromptKind::Print, {}, {}, {}, mrCancel}); }

TDialogResponder& TDialogResponder::AnswerFont(const std::string& name, int size, int style, uint32_t color) {
    // The values follow the field order of TStep, with the font name kept in Path; Respond copies
    // it to FontName from there.
    return Add({TPromptKind::Font, {}, {}, name, mrOk, color, size, style});
}

TDialogResponder& TDialogResponder::CancelFont() { return Add({TPromptKind::Font, {}, {}, {}, mrCancel}); }

std::string TDialogResponder::Describe(const TPrompt& prompt) {
    std::string s = PromptKindName(prompt.Kind);
    s += " \"" + prompt.Caption + "\"";
    if (prompt.Kind == TPromptKind::Message) s += ": \"" + prompt.Text + "\"";
    return s;
}

std::string TDialogResponder::Describe(const TStep& step) {
    std::string s = PromptKindName(step.Kind);
    if (step.Kind == TPromptKind::Message) {
        if (!step.Caption.empty()) s += " \"" + step.Caption + "\"";
        s += " containing \"" + step.TextPart + "\"";
    } else if (step.Kind == TPromptKind::Color) {
        s += step.Answer == mrOk ? " answered " + std::to_string(step.Color) : " (cancelled)";
    } else if (step.Kind == TPromptKind::Font) {
        s += step.Answer == mrOk ? " answered \"" + step.Path + "\" " + std::to_string(step.FontSize) : " (cancelled)";
    } else if (step.Kind == TPromptKind::Print) {
        s += step.Answer == mrOk ? " printing into \"" + step.Path + "\"" : " (cancelled)";
    } else {
        s += step.Path.empty() ? " (cancelled)" : " answered \"" + step.Path + "\"";
    }
    return s;
}

TPromptReply TDialogResponder::Respond(const TPrompt& prompt) {
    std::string failure;
    TPromptReply reply;
    // Start from the closing answer: the failure branches below leave the reply alone, so they
    // return this with an empty path.
    reply.Answer = prompt.EscapeAnswer;
    {
        std::lock_guard guard(Lock);
        // Recorded before the comparison, so Shown also lists the prompts that failed.
        ShownPrompts.push_back(prompt);
        if (Script.empty()) {
            failure = "unexpected " + Describe(prompt);
        } else {
            const TStep& step = Script.front();
            // Text and caption count for message boxes alone; other prompts match by kind. A step
            // with text "disk" and caption "Error" fits "The disk is full" only under that exact
            // caption, while an empty caption in the step fits whatever the box has.
            const bool matches = step.Kind == prompt.Kind &&
                                 (step.Kind != TPromptKind::Message ||
                                  (prompt.Text.find(step.TextPart) != std::string::npos &&
                                   (step.Caption.empty() || step.Caption == prompt.Caption)));
            const bool offered =
                std::find(prompt.Answers.begin(), prompt.Answers.end(), step.Answer) != prompt.Answers.end();
            if (!matches) {
                // The step stays at the front, so an extra prompt does not use up the answer meant
                // for a later one.
                failure = "unexpected " + Describe(prompt) + " while waiting for " + Describe(step);
            } else if (!offered) {
                failure = Describe(prompt) + " does not offer the scripted answer " + std::to_string(step.Answer);
                // This step did meet its prompt, so it is used up; left in place it would be
                // compared with the next prompt too.
                Script.pop_front();
            } else {
                reply.Answer = step.Answer;
                reply.Path = step.Path;
                reply.Color = step.Color;
                if (step.Kind == TPromptKind::Font) {
                    reply.FontName = step.Path;
                    reply.FontSize = step.FontSize;
                    reply.FontStyle = step.FontStyle;
                    reply.FontCharset = prompt.FontCharset;
                }
                // The reference step points into the queue, so its values have to be copied before
                // this removes it.
                Script.pop_front();
            }
        }
        if (!failure.empty()) FailureTexts.push_back(failure);
    }
    // Called after the lock is released, so that the handler may use Pending, Shown or Failures,
    // which take the same mutex.
    if (!failure.empty() && OnFailure) OnFailure(failure);
    return reply;
}

bool TDialogResponder::AllAnswered() const {
    std::lock_guard guard(Lock);
    return Script.empty();
}

std::string TDialogResponder::Pending() const {
    std::lock_guard guard(Lock);
    std::string s;
    for (const TStep& step : Script) s += Describe(step) + "\n";
    return s;
}

std::vector<TPrompt> TDialogResponder::Shown() const {
    std::lock_guard guard(Lock);
    return ShownPrompts;
}

std::vector<std::string> TDialogResponder::Failures() const {
    std::lock_guard guard(Lock);
    return FailureTexts;
}

}  // namespace quib
