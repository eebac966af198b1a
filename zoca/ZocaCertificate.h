// zoca/ZocaCertificate.h
#pragma once

namespace quib {

// The authority's public root certificate as PEM text (CR LF line ends).
extern const char* const ZocaRootCertificatePem;

// The authority's web page, shown in the dialog and opened by its Goto button.
inline constexpr const char* ZocaWebAddress = "https://zoca.example.org/";

}  // namespace quib
