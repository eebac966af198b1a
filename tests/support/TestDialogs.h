// tests/support/TestDialogs.h
#pragma once
#include "platform/DialogResponder.h"

#include <gtest/gtest.h>

namespace quib {

// The dialog responder of a test: a prompt the script did not expect fails the test, and so
// does a scripted prompt that never came.
//
//   TTestDialogs dialogs;
//   dialogs.AnswerMessage("Reserved filename!", mrOk, "Error").AnswerSave("/tmp/x.cal");
class TTestDialogs : public TDialogResponder {
public:
    TTestDialogs() {
        OnFailure = [](const std::string& failure) { ADD_FAILURE() << failure; };
    }
    ~TTestDialogs() override {
        if (!AllAnswered()) ADD_FAILURE() << "scripted prompts that were never shown:\n" << Pending();
    }
};

}  // namespace quib
