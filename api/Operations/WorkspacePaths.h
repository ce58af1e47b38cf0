/*
 * Holds the ids that operations put into their addresses. In each struct, values() lists the
 * fields in the order they are declared, the workspace id first, and an operation may use a struct
 * only if its template has as many holes as that list has entries. Every field is a QString, so
 * the compiler can't notice two ids given in the wrong order. Equality compares field by field.
 */
#pragma once

#include <QString>

#include <vector>

namespace QuorvelAPI::Operations {

// The path parts of the workspace operations: one text per hole of the
// template, in the order the holes are filled.

struct WorkspacePath {
    QString workspaceId;
    // The list holds its own QStrings, so it outlives the path it was made from. QString shares
    // its data, so the copies are cheap.
    std::vector<QString> values() const { return {workspaceId}; }
    friend bool operator==(const WorkspacePath&, const WorkspacePath&) = default;
};

// For addresses with two holes: the workspace, then one entry in it.
struct EntryPath {
    QString workspaceId;
    QString entryId;
    std::vector<QString> values() const { return {workspaceId, entryId}; }
    friend bool operator==(const EntryPath&, const EntryPath&) = default;
};

struct ProposalPath {
    QString workspaceId;
    QString proposalId;
    std::vector<QString> values() const { return {workspaceId, proposalId}; }
    friend bool operator==(const ProposalPath&, const ProposalPath&) = default;
};

struct ProjectPath {
    QString workspaceId;
    QString projectId;
    std::vector<QString> values() const { return {workspaceId, projectId}; }
    friend bool operator==(const ProjectPath&, const ProjectPath&) = default;
};

// A task is addressed through its project, so three values are given and the project's id has to
// be known as well.
struct TaskPath {
    QString workspaceId;
    QString projectId;
    QString taskId;
    // The order is that of the address, outermost part first. A field added to the struct reaches
    // no address until it is listed here too.
    std::vector<QString> values() const { return {workspaceId, projectId, taskId}; }
    friend bool operator==(const TaskPath&, const TaskPath&) = default;
};

struct ClientPath {
    QString workspaceId;
    QString clientId;
    std::vector<QString> values() const { return {workspaceId, clientId}; }
    friend bool operator==(const ClientPath&, const ClientPath&) = default;
};

struct TagPath {
    QString workspaceId;
    QString tagId;
    std::vector<QString> values() const { return {workspaceId, tagId}; }
    friend bool operator==(const TagPath&, const TagPath&) = default;
};

struct MemberPath {
    QString workspaceId;
    QString userId;
    std::vector<QString> values() const { return {workspaceId, userId}; }
    friend bool operator==(const MemberPath&, const MemberPath&) = default;
};

// Used by both resendInvitation and revokeInvitation, whose templates each have two holes.
struct InvitationPath {
    QString workspaceId;
    QString invitationId;
    std::vector<QString> values() const { return {workspaceId, invitationId}; }
    friend bool operator==(const InvitationPath&, const InvitationPath&) = default;
};

struct GroupPath {
    QString workspaceId;
    QString groupId;
    std::vector<QString> values() const { return {workspaceId, groupId}; }
    friend bool operator==(const GroupPath&, const GroupPath&) = default;
};

// Has the ids of MemberPath with the project between them. The two aren't interchangeable: this
// one fills three holes, MemberPath two.
struct ProjectMemberPath {
    QString workspaceId;
    QString projectId;
    QString userId;
    std::vector<QString> values() const { return {workspaceId, projectId, userId}; }
    friend bool operator==(const ProjectMemberPath&, const ProjectMemberPath&) = default;
};

// Fills the template of deleteRatePeriod: w1 and r4 give /api/workspaces/w1/rates/r4.
struct RatePath {
    QString workspaceId;
    QString rateId;
    std::vector<QString> values() const { return {workspaceId, rateId}; }
    friend bool operator==(const RatePath&, const RatePath&) = default;
};

// The longest of the paths, with four values for four holes.
struct BilledDayPath {
    QString workspaceId;
    QString projectId;
    QString userId;
    // Passed on as text; no format or range is checked here, so the caller has to write the day as
    // the server expects it.
    QString day;
    std::vector<QString> values() const { return {workspaceId, projectId, userId, day}; }
    friend bool operator==(const BilledDayPath&, const BilledDayPath&) = default;
};

struct AgreementPath {
    QString workspaceId;
    QString projectId;
    QString agreementId;
    // The project's id comes before the agreement's. Swapping them would compile and address
    // something else.
    std::vector<QString> values() const { return {workspaceId, projectId, agreementId}; }
    friend bool operator==(const AgreementPath&, const AgreementPath&) = default;
};

struct ReportPath {
    QString workspaceId;
    QString reportId;
    std::vector<QString> values() const { return {workspaceId, reportId}; }
    friend bool operator==(const ReportPath&, const ReportPath&) = default;
};

} // namespace QuorvelAPI::Operations
