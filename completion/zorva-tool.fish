# fish completion for zorva-tool and zorva (both builds).

set -l zorva_tool_commands plan import undo check dump drives help

for tool in zorva-tool zorva-tool-os2
    complete -c $tool -f
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -l defaults -r -F -d 'ZORVA.DAT to read instead of the one beside the program'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -s V -l version -d 'print the version'
    complete -c $tool -s h -l help -d 'print the help'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a plan -d 'show what an import of GROUP would do'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a import -d 'import the areas of GROUP'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a undo -d 'undo the last import from the backups'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a check -d 'list what needs care'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a dump -d 'show a BBS file as JSON'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a drives -d 'print ZORVA_DRIVES from an emulator configuration'
    complete -c $tool -n "not __fish_seen_subcommand_from $zorva_tool_commands" -a help -d 'show the help of a command'

    complete -c $tool -n "__fish_seen_subcommand_from plan import undo check dump drives" -l json -d 'one JSON document (--json=compact or --json=pretty)'
    complete -c $tool -n "__fish_seen_subcommand_from import undo" -s y -l yes -d 'do not ask'
    complete -c $tool -n "__fish_seen_subcommand_from plan import" -a 'all A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6' -d group
    complete -c $tool -n "__fish_seen_subcommand_from plan import" -l wide -d 'rows of any width'
    complete -c $tool -n "__fish_seen_subcommand_from plan import check" -l from -r -F -d 'take the areas from this list'
    complete -c $tool -n "__fish_seen_subcommand_from plan import check" -l from-format -x -a 'fastecho areas-bbs na fidoconfig crashmail' -d 'the kind of the list'
    complete -c $tool -n "__fish_seen_subcommand_from plan import" -l tag -x -d 'only the areas whose tag matches'
    complete -c $tool -n "__fish_seen_subcommand_from plan import" -l base-dir -x -d 'for a .NA list: the DOS directory of the new bases'
    complete -c $tool -n "__fish_seen_subcommand_from plan import" -l base-format -x -a 'jam squish' -d 'for a .NA list: the new bases\' format'
    complete -c $tool -n "__fish_seen_subcommand_from dump" -F
    complete -c $tool -n "__fish_seen_subcommand_from dump" -l type -x -a 'fastecho config network nodes mareas mscan zorva' -d 'the kind of file'
    complete -c $tool -n "__fish_seen_subcommand_from dump" -l mscanrecsize -x -d 'bytes per MSCAN.DAT record'
    complete -c $tool -n "__fish_seen_subcommand_from drives" -F
    complete -c $tool -n "__fish_seen_subcommand_from drives" -l export -d 'print export ZORVA_DRIVES=... for eval'
    complete -c $tool -n "__fish_seen_subcommand_from help" -a "$zorva_tool_commands"
end

for program in zorva zorva-os2
    complete -c $program -f
    complete -c $program -n "__fish_is_first_arg" -a /C -d 'the defaults editor'
    complete -c $program -n "__fish_is_first_arg" -a /V -d 'the credits screen'
    complete -c $program -n "__fish_is_first_arg" -l help -d 'the usage'
    complete -c $program -n "__fish_is_first_arg" -l version -d 'the version'
end
