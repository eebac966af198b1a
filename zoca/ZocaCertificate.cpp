// zoca/ZocaCertificate.cpp
// The public root certificate of the ZOCA certificate authority (self-signed, RSA 2048, SHA-256,
// CA:TRUE, valid for 20 years). Only the public certificate lives here; the private key is not
// part of this program. Lines of 64 Base64 characters, each line ended by CR LF.
#include "zoca/ZocaCertificate.h"

namespace quib {

const char* const ZocaRootCertificatePem =
    "-----BEGIN CERTIFICATE-----\r\n"
    "MIIDaTCCAlGgAwIBAgIUNaE+7iWIC0WBvK22oF61aEcC1wEwDQYJKoZIhvcNAQEL\r\n"
    "BQAwPDEjMCEGA1UECgwaWk9DQSBDZXJ0aWZpY2F0ZSBBdXRob3JpdHkxFTATBgNV\r\n"
    "BAMMDFpPQ0EgUm9vdCBDQTAeFw0yNjEyMTcxMDQzMTlaFw00NjEyMTcxMDQzMTla\r\n"
    "MDwxIzAhBgNVBAoMGlpPQ0EgQ2VydGlmaWNhdGUgQXV0aG9yaXR5MRUwEwYDVQQD\r\n"
    "DAxaT0NBIFJvb3QgQ0EwggEiMA0GCSqGSIb3DQEBAQUAA4IBDwAwggEKAoIBAQDE\r\n"
    "Si2mxFpSt54wtPPbdauN9X0Piiifd98/pcpXYj9fw05fmNEfq4RtrrwWPm986q90\r\n"
    "0N1+l0XGxbPozARYhBvvziAciC+iqUcRt11azR2kvfziJaXwlbYCgcUE7w5735uN\r\n"
    "SpimPuASsfq6FOOgBYbo3NkCApkJJxxn0kHJ7WrHKtwSt/w6jBhBtLB3YemUSAkV\r\n"
    "gaO1v9uoGcVMuEH5cC2XBXRvbzB9azI8HC+YrmHTNFJfdaeX4zyjGnubYPohLHU/\r\n"
    "Mcuu5ru3PqzJO+z5lru+jlePGjmKdpsDdlq6RLfJHSkwanT+39pHngt4+G8JcoS6\r\n"
    "b4h4UELeZ87YvVNTxuAJAgMBAAGjYzBhMB0GA1UdDgQWBBSQYOlDCLjLzkPbjAaD\r\n"
    "p/6IG/vBNDAfBgNVHSMEGDAWgBSQYOlDCLjLzkPbjAaDp/6IG/vBNDAPBgNVHRMB\r\n"
    "Af8EBTADAQH/MA4GA1UdDwEB/wQEAwIBBjANBgkqhkiG9w0BAQsFAAOCAQEAYZxl\r\n"
    "j498k5C73wP+2QpK7oBBhxzcZCNFPHXUgx5X0Cfqj625WrktBTLtgd2FhozlSlO3\r\n"
    "Lr21jZLQfGdxk1RYWV80c3UVrDb5BrUt/qx66Xojjn9STUdzXGRVCgdQByVm+fNd\r\n"
    "+O77sqRFiut/5FsAfzY65ck5YfSxVclWT+TJiBw0gog0DuV6drtwTqwxvQzmuS7n\r\n"
    "P2j4Li/WUJ+NOdDWlzPuM4F4U+OwKJHoaaST/hrHL3dkmyT812YjPtJFCzIhsjD2\r\n"
    "KdVy5X8bbRyDwXkfOF2ZXBRRRLfXe693i8LFIJ2fLhiQ7R1k7691AdtSTn+9gQkI\r\n"
    "2xZ/gVp5wY8hs9NLJg==\r\n"
    "-----END CERTIFICATE-----\r\n";

}  // namespace quib
