/*
 * Applies QUORVEL_DEFINE_OPERATION to the project and task operations, giving for each a
 * lower-case name, equal to the id in its descriptor, and the operation type.
 */
#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listProjects, ListProjects)
QUORVEL_DEFINE_OPERATION(createProject, CreateProject)
QUORVEL_DEFINE_OPERATION(getProject, GetProject)
QUORVEL_DEFINE_OPERATION(updateProject, UpdateProject)
QUORVEL_DEFINE_OPERATION(deleteProject, DeleteProject)
QUORVEL_DEFINE_OPERATION(archiveProject, ArchiveProject)
QUORVEL_DEFINE_OPERATION(restoreProject, RestoreProject)
QUORVEL_DEFINE_OPERATION(createTask, CreateTask)
QUORVEL_DEFINE_OPERATION(updateTask, UpdateTask)
QUORVEL_DEFINE_OPERATION(deleteTask, DeleteTask)
