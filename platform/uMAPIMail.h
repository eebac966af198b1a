// platform/uMAPIMail.h
#pragma once
#include <string>

namespace quib {

// Hands a mail to the user's mail program (through the desktop's "xdg-email"), which shows it
// for editing before it is sent. Subject, Body and the addresses are Windows-1252 texts; the
// attachment a native path. 0 when the mail program took it; -1 when there is no mail program;
// its exit status otherwise. A failure is shown in an error box "Error sending mail (<result>)."
// followed by MailFallbackText.
int SendMail(const std::string& subject, const std::string& body, const std::string& attachmentPath,
             const std::string& recipientAddress, const std::string& recipientName,
             const std::string& senderAddress, const std::string& senderName);

// What the error box adds: where the user finds what was to be mailed.
inline std::string MailFallbackText;

// The program that takes the mail ("xdg-email" from the search path when empty); tests name
// their own.
inline std::string MailProgram;

}  // namespace quib
