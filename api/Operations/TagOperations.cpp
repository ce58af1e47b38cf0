#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listTags, ListTags)
QUORVEL_DEFINE_OPERATION(createTag, CreateTag)
QUORVEL_DEFINE_OPERATION(updateTag, UpdateTag)
QUORVEL_DEFINE_OPERATION(deleteTag, DeleteTag)
