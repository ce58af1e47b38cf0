/*
 * Reads the advisor through its accessors and gathers what they return under one fixed key each,
 * so two advisors can be compared as bytes. The text does not depend on iteration order where
 * order means nothing: QJsonObject keeps its keys sorted, and sets are walked in their own sorted
 * order. Rule lists keep their order, so a reordering shows as a difference.
 */
#pragma once

// The split advisor's stored state as one JSON text, the same in any process:
// what a test compares across a restart.

#include "Services/SplitAdvisor/SplitAdvisor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelTest {

inline QJsonArray advisorRulesJson(const std::vector<QuorvelKit::BranchRule>& rules)
{
    QJsonArray array;
    for (const QuorvelKit::BranchRule& rule : rules) array.append(rule.json());
    return array;
}

// Takes any map with QString keys whose values QJsonValue can hold, which lets one helper serve
// several of the advisor's maps.
template <typename Map>
QJsonObject advisorTextsJson(const Map& map)
{
    QJsonObject object;
    for (const auto& [key, value] : map) object.insert(key, value);
    return object;
}

inline QJsonArray advisorSetJson(const std::set<QString>& set)
{
    QJsonArray array;
    for (const QString& member : set) array.append(member);
    return array;
}

inline QByteArray advisorStateJson(const Quorvel::SplitAdvisor& advisor)
{
    QJsonObject state;
    state.insert(QStringLiteral("chosen"), advisorTextsJson(advisor.chosen()));
    QJsonObject rules;
    for (const auto& [identity, list] : advisor.rules()) rules.insert(identity, advisorRulesJson(list));
    state.insert(QStringLiteral("rules"), rules);
    state.insert(QStringLiteral("noProject"), advisorSetJson(advisor.noProject()));
    state.insert(QStringLiteral("names"), advisorTextsJson(advisor.names()));
    // Optional fields are written only when set, so "not set" and "set but empty" stay apart:
    // unset rules give no key, an empty list gives [].
    QJsonObject unsent;
    for (const auto& [identity, link] : advisor.unsentLinks()) {
        QJsonObject object{{QStringLiteral("name"), link.name}};
        if (link.projectId) object.insert(QStringLiteral("projectId"), *link.projectId);
        if (link.rules) object.insert(QStringLiteral("rules"), advisorRulesJson(*link.rules));
        if (link.noProject) object.insert(QStringLiteral("noProject"), *link.noProject);
        unsent.insert(identity, object);
    }
    state.insert(QStringLiteral("unsentLinks"), unsent);
    state.insert(QStringLiteral("unsentDismissals"), advisorTextsJson(advisor.unsentDismissals()));
    // No account means no key, which differs from an account with an empty name.
    if (advisor.account()) state.insert(QStringLiteral("account"), *advisor.account());
    state.insert(QStringLiteral("ignoredHashes"), advisorSetJson(advisor.ignoredHashes()));
    state.insert(QStringLiteral("ignoredNames"), advisorTextsJson(advisor.ignoredNames()));
    state.insert(QStringLiteral("unsentIgnores"), advisorTextsJson(advisor.unsentIgnores()));
    state.insert(QStringLiteral("dismissed"), advisorSetJson(advisor.dismissed()));
    state.insert(QStringLiteral("dismissedUntracked"), advisorSetJson(advisor.dismissedUntracked()));
    state.insert(QStringLiteral("putOff"), advisorSetJson(advisor.putOff()));
    // Keyed by entry. The time is written as decimal text, so comparing its microseconds does not
    // rest on how JSON numbers are stored.
    QJsonObject statements;
    for (const auto& [entry, statement] : advisor.statements()) {
        statements.insert(entry, QJsonObject{{QStringLiteral("parts"), statement.parts},
                                             {QStringLiteral("at"), QString::number(statement.at.micros)},
                                             {QStringLiteral("notified"), statement.notified},
                                             {QStringLiteral("answered"), statement.answered}});
    }
    state.insert(QStringLiteral("statements"), statements);
    // Indented, so that a failed comparison prints one value per line.
    return QJsonDocument(state).toJson(QJsonDocument::Indented);
}

} // namespace QuorvelTest
