#pragma once

#include <QHashFunctions>
#include <QString>

#include <exception>
#include <string>

namespace QuorvelKit {

// The error of the passkey flows. The option decoders raise only
// `invalidOptions`; the platform passkey controller raises the others.
class PasskeyError : public std::exception {
public:
    enum class Case { invalidOptions, unavailable, cancelled, busy };

    explicit PasskeyError(Case c);
    static PasskeyError invalidOptions() { return PasskeyError(Case::invalidOptions); }
    static PasskeyError unavailable() { return PasskeyError(Case::unavailable); }
    static PasskeyError cancelled() { return PasskeyError(Case::cancelled); }
    static PasskeyError busy() { return PasskeyError(Case::busy); }

    Case errorCase() const { return m_case; }
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const PasskeyError& a, const PasskeyError& b) { return a.m_case == b.m_case; }
    friend size_t qHash(const PasskeyError& e, size_t seed = 0) { return ::qHash(int(e.m_case), seed); }

private:
    Case m_case;
    std::string m_what;
};

} // namespace QuorvelKit
