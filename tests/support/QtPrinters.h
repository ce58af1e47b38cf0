#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// GoogleTest printers for Qt values, so failed expectations show text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }
