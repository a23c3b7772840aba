// Binding the compiled game's names: its variable references to slot ids, its function
// references and code entries to function indices.
#pragma once

// Before the chunks: the name tables are sized from the record and its first global-variable
// references get their ids (only while no global object exists).
void Code_BindGlobalNames();
// After the chunks: every reference of the record.
void Code_BindLinkRecord();
