// The lock that keeps scripts from creating, destroying or changing managed instances, with the
// reason their errors show.
#pragma once

void Rollback_LockManaged(const char* reason);
void Rollback_UnlockManaged();
