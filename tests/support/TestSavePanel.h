#pragma once

#include "SavePanel.h"

#include <QString>

#include <optional>

namespace QuorvelTest {

// A save panel that answers at once, from the event loop: the path it is
// given, or none (a cancel). It keeps what it was asked.
class TestSavePanel final : public QuorvelPlatform::SavePanel {
public:
    explicit TestSavePanel(std::optional<QString> answer)
        : answer(std::move(answer))
    {
    }

    QCoro::Task<std::optional<QString>> choosePath(QString name, QString type) override
    {
        proposedName = name;
        extension = type;
        ++asked;
        std::optional<QString> chosen = answer; // co_return moves from what it is given
        co_return chosen;
    }

    std::optional<QString> answer;
    QString proposedName;
    QString extension;
    int asked = 0;
};

} // namespace QuorvelTest
