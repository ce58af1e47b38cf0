#pragma once

#include <QString>

#include <exception>
#include <string>

namespace QuorvelAPI {

// A value that JSON cannot hold (a real that is not finite). Nothing is written.
class EncodingError : public std::exception {
public:
    EncodingError(QString path, QString description);

    const QString& path() const { return m_path; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

    void prependKey(const QString& key);
    void prependIndex(qsizetype index);

private:
    void prepend(const QString& segment);

    QString m_path;
    QString m_description;
    std::string m_what;
};

} // namespace QuorvelAPI
