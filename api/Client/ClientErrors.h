#pragma once

#include <QString>

#include <exception>
#include <string>

namespace QuorvelAPI {

// Base of the frame's own failures; the description is the user-facing text.
class FrameError : public std::exception {
public:
    explicit FrameError(QString description)
        : m_description(std::move(description)), m_what(m_description.toStdString()) {}
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_description;
    std::string m_what;
};

// The received content type matches none of the status's allowed types.
class UnexpectedContentTypeError : public FrameError {
public:
    UnexpectedContentTypeError(const QString& expected, const QString& received);
};

// A documented response body did not arrive.
class MissingRequiredBodyError : public FrameError {
public:
    MissingRequiredBodyError();
};

// A path parameter that would not stay one path segment ("." or "..").
class InvalidPathParameterError : public FrameError {
public:
    explicit InvalidPathParameterError(const QString& value);
};

// An Accept quality outside 0...1.
class InvalidAcceptQualityError : public FrameError {
public:
    explicit InvalidAcceptQualityError(double quality);
};

// An output accessor asked for a case that the output does not hold.
class UnexpectedResponseError : public FrameError {
public:
    UnexpectedResponseError(const QString& expectedCase, const QString& output);
};

// A body accessor asked for a content type that the body does not hold.
class UnexpectedResponseBodyError : public FrameError {
public:
    UnexpectedResponseBodyError(const QString& expectedContentType, const QString& body);
};

// The description of a stored error: its `what()`, or "Unknown error".
QString describeError(const std::exception_ptr& error);

} // namespace QuorvelAPI
