# bash completion for zorva-tool and zorva (both builds: zorva-tool-os2, zorva-os2).
# Needs only bash's own `complete`; bash-completion loads it by the command's name.

_zorva_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="plan import undo check dump drives help"
    local command="" i

    # The command is the first word that is neither an option nor --defaults' file.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --defaults) ((i++)) ;;
            -* | =) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    # --json=<layout>: bash splits the word at "=".
    if [[ $cur == = ]]; then cur="" prev=$prev=; fi
    if [[ $prev == = && COMP_CWORD -ge 2 ]]; then prev=${COMP_WORDS[COMP_CWORD - 2]}=; fi
    case $prev in
        --json=) COMPREPLY=($(compgen -W "compact pretty" -- "$cur")); return ;;
        --defaults) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --type) COMPREPLY=($(compgen -W "fastecho config network nodes mareas mscan zorva" -- "$cur")); return ;;
        --mscanrecsize | --tag | --base-dir) return ;;
        --from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --from-format) COMPREPLY=($(compgen -W "fastecho areas-bbs na fidoconfig crashmail" -- "$cur")); return ;;
        --base-format) COMPREPLY=($(compgen -W "jam squish" -- "$cur")); return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --defaults --version --help" -- "$cur"))
        return
    fi
    local options="--help"
    local from="--from --from-format" choose="--tag --base-dir --base-format"
    case $command in
        plan) options+=" --json --wide $from $choose" ;;
        import) options+=" -y --yes --json --wide $from $choose" ;;
        undo) options+=" -y --yes --json" ;;
        check) options+=" --json $from" ;;
        dump) options+=" --type --mscanrecsize --json" ;;
        drives) options+=" --export --json" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The words after the command that are not options: the first is its operand.
    local operands=0
    for ((i++; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --type | --mscanrecsize | --from | --from-format | --tag | --base-dir | --base-format) ((i++)) ;;
            -* | = | compact | pretty) ;;
            *) ((operands++)) ;;
        esac
    done
    case $command in
        plan | import)
            ((operands == 0)) && COMPREPLY=($(compgen -W "all A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6" -- "$cur")) ;;
        dump)
            ((operands == 0)) && COMPREPLY=($(compgen -f -- "$cur")) ;;
        drives)
            COMPREPLY=($(compgen -f -- "$cur")) ;;
        help)
            ((operands == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    esac
}

_zorva() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    ((COMP_CWORD == 1)) && COMPREPLY=($(compgen -W "/C /V --help --version" -- "$cur"))
}

complete -F _zorva_tool zorva-tool zorva-tool-os2
complete -F _zorva zorva zorva-os2
