#pragma once

#include <QString>

#include <exception>
#include <string>

namespace QuorvelAPI {

// A JSON body that does not read as the expected value. The whole body is
// refused; `path` names the failing value from the top ("[1].shares[0].percent",
// empty for the top value itself).
class DecodingError : public std::exception {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    DecodingError(Kind kind, QString path, QString description);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // Put the key or index of an enclosing value in front of the path.
    void prependKey(const QString& key);
    void prependIndex(qsizetype index);

private:
    void prepend(const QString& segment);

    Kind m_kind;
    QString m_path;
    QString m_description;
    std::string m_what;
};

const char* toString(DecodingError::Kind kind);

} // namespace QuorvelAPI
