// The object built-ins of the resource group.
#pragma once

// Adds object_exists, the object getters, object_is_ancestor and the object setters.
void ObjectBuiltins_AddRows();
