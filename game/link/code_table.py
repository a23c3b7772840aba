"""Writes the compiled game's code table from the entry list.

Usage: code_table.py ENTRIES OUTPUT.cpp OUTPUT.h

The header declares every entry, so game code can call or bind any of them.

Every entry gets a row. An entry whose code is not written yet has a weak definition: a script
does nothing, an event runs its parent's version (event_inherited), so an object behaves as if
it did not define the event; the game's own definition replaces it at link time. Script-file initialisers
(lfc_GlobalScript_<s>) store a method of the script in the global of its name."""
import os
import sys

SCRIPT_PREFIXES = ('lfc_Script', 'lfc_GlobalScript')


def symbol(name):
    return name.replace('@', '_AT_')


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: code_table.py ENTRIES OUTPUT.cpp OUTPUT.h')
    with open(sys.argv[1]) as f:
        names = [line.strip() for line in f if line.strip()]
    seen = set()
    for name in names:
        if name in seen:
            sys.exit('%s: %s is listed twice' % (sys.argv[1], name))
        seen.add(name)
    scripts = [n[len('lfc_GlobalScript_'):] for n in names if n.startswith('lfc_GlobalScript_')]
    for s in scripts:
        if 'lfc_Script_' + s not in seen:
            sys.exit('%s: lfc_GlobalScript_%s has no lfc_Script_%s' % (sys.argv[1], s, s))
    out = ['// Generated from game/link/entries.txt by game/link/code_table.py.',
           '#include "game/link/game_entries.h"',
           '#include "game/link/game_script.h"',
           '#include "runner/code/compiled/code_entry.h"',
           '#include "runner/core/variables/global_object.h"',
           '']
    for s in scripts:
        out.append('GAME_VAR(%s)' % s)
    out.append('GAME_FUNCTION(event_inherited)')
    out.append('')
    for name in names:
        sym = symbol(name)
        if name.startswith('lfc_GlobalScript_'):
            s = name[len('lfc_GlobalScript_'):]
            out.append('RValue* %s(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {' % sym)
            out.append('    Game_BindMethod(g_GlobalObject, v_%s, lfc_Script_%s);' % (s, s))
            out.append('    return result;')
            out.append('}')
        elif name.startswith(SCRIPT_PREFIXES):
            out.append('__attribute__((weak)) RValue* %s(VVObjectBase*, VVObjectBase*, RValue* result, '
                       'int32_t, RValue**) { return result; }' % sym)
        else:
            out.append('__attribute__((weak)) void %s(VVObjectBase* self, VVObjectBase*) {' % sym)
            if not name.startswith('lfc_RoomCC_'):
                out.append('    Game_Call(self, f_event_inherited);')
            else:
                out.append('    (void)self;')
            out.append('}')
    out.append('')
    out.append('CodeEntry g_GameCodeEntries[] = {')
    for name in names:
        member = 'script' if name.startswith(SCRIPT_PREFIXES) else 'event'
        out.append('    {"%s", {.%s = %s}, nullptr},' % (name, member, symbol(name)))
    out.append('};')
    out.append('const int32_t g_GameCodeEntryCount = %d;' % len(names))
    header = ['// Generated from game/link/entries.txt by game/link/code_table.py.',
              '#pragma once',
              '',
              '#include <cstdint>',
              '',
              'class VVObjectBase;',
              'struct RValue;',
              '']
    for name in names:
        if name.startswith(SCRIPT_PREFIXES):
            header.append('RValue* %s(VVObjectBase*, VVObjectBase*, RValue*, int32_t, RValue**);' % symbol(name))
        else:
            header.append('void %s(VVObjectBase*, VVObjectBase*);' % symbol(name))
    write(sys.argv[2], out)
    write(sys.argv[3], header)


def write(path, lines):
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(tmp, path)


if __name__ == '__main__':
    main()
