#!/usr/bin/env python3
"""Writes lngtool's manual page and its bash completion from what lngtool itself says:
its general help and each command's own help, so that both always cover every command."""
import re
import subprocess
import sys

tool, version, manual_path, completion_path = sys.argv[1:5]


def run(*args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


general = run("--help")
commands = []
in_commands = False
for line in general.splitlines():
    if line == "commands:":
        in_commands = True
    elif in_commands and not line.strip():
        break
    elif in_commands and line.startswith("  ") and not line.startswith("   "):
        commands.append(line.split()[0])
helps = {name: run(name, "--help") for name in commands}


def roff(text):
    out = []
    for line in text.splitlines():
        line = line.replace("\\", "\\e").replace("-", "\\-")
        if line.startswith((".", "'")):
            line = "\\&" + line
        out.append(line)
    return "\n".join(out)


page = [
    f'.TH LNGTOOL 1 "" "lngtool {version}" "User Commands"',
    ".SH NAME",
    "lngtool \\- the Tesmora message database from the command line",
    ".SH SYNOPSIS",
    ".B lngtool",
    ".I COMMAND",
    "[\\fB\\-\\-folder\\fR \\fIDIR\\fR | \\fB\\-\\-database\\fR \\fIURI\\fR] [\\fIARGUMENTS\\fR]",
    ".br",
    ".B lngtool \\-\\-help",
    "| \\fBlngtool \\-\\-version\\fR",
    ".SH DESCRIPTION",
    "lngtool reads and writes the message database of Tesmora's user-interface texts",
    "(AllLanguages.Lng in a folder, or a PostgreSQL server) for release scripts and pipelines:",
    "message files, statistics, exchange files for translators' tools, checks, history and",
    "the glossary. Reading commands open the database read-only. Errors go to standard error",
    "with the file and the cause.",
    ".SH OPTIONS",
    ".TP",
    "\\fB\\-\\-folder\\fR \\fIDIR\\fR",
    "The folder holding AllLanguages.Lng, KdsSettings.ini and GhostSources.bin (default: the",
    "current directory).",
    ".TP",
    "\\fB\\-\\-database\\fR \\fIURI\\fR",
    "A PostgreSQL server to use instead, as a libpq connection string.",
    ".TP",
    "\\fB\\-\\-help\\fR",
    "The general help, or a command's own.",
    ".TP",
    "\\fB\\-\\-version\\fR",
    "The version.",
    ".SH COMMANDS",
]
for name in commands:
    page += [".SS " + name, ".nf", roff(helps[name].rstrip("\n")), ".fi"]
page += [
    ".SH EXIT STATUS",
    "0 on success, 1 on failure, 2 on wrong usage.",
    ".SH FILES",
    ".TP",
    ".I AllLanguages.Lng",
    "The message database (SQLite), in the folder given by \\fB\\-\\-folder\\fR.",
    ".SH SEE ALSO",
    ".BR lngmanager (1)",
]
with open(manual_path, "w", encoding="utf-8") as out:
    out.write("\n".join(page) + "\n")

# The completion: the commands, then each command's options as its usage lines name them.
options = {}
for name, text in helps.items():
    usage = "\n".join(line for line in text.splitlines() if "lngtool " + name in line)
    found = sorted(set(re.findall(r"--[a-z][a-z-]*", usage)) | {"--folder", "--database", "--help"})
    options[name] = " ".join(found)
cases = "\n".join(f'        {name}) options="{opts}" ;;' for name, opts in options.items())
completion = f"""# bash completion for lngtool
_lngtool()
{{
    local current=${{COMP_WORDS[COMP_CWORD]}} previous=${{COMP_WORDS[COMP_CWORD-1]}}
    local commands="{' '.join(commands)}"
    case $previous in
        --folder) COMPREPLY=($(compgen -d -- "$current")); return ;;
        --database|--author|--since|--until|--set|--language|--second|--checks|--format|--to|--from|--output) return ;;
    esac
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$current"))
        return
    fi
    local options=""
    case ${{COMP_WORDS[1]}} in
{cases}
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$current"))
    else
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}}
complete -F _lngtool lngtool
"""
with open(completion_path, "w", encoding="utf-8") as out:
    out.write(completion)
