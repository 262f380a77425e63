#!/usr/bin/env python3
"""Fails when a relative link or anchor in README.md or docs/*.md leads nowhere.

Usage: python3 scripts/check-links.py [FILE.md ...]   (default: README.md docs/*.md)

Anchors are the headings' ids as GitHub and GitLab both make them: lower case,
punctuation dropped, spaces to hyphens, "-1", "-2" ... for repeated headings.
A heading whose id holds "--" is reported when a link points at it, since
GitLab folds the hyphens and GitHub does not. Links into the web (http:,
https:, mailto:) are not followed; absolute paths are refused, since the
hosting sites resolve them against the site rather than the repository.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
# [text](target) and ![alt](target); the target ends at the first space or ")".
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if not in_fence:
            yield number, line


def slug(heading):
    """The id GitHub and GitLab give a heading's text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # links: their text
    text = text.lower()
    text = re.sub(r"[^\w\- ]", "", text)  # drops punctuation, keeps letters of any script
    return text.replace(" ", "-")


def anchors_of(path, cache={}):
    """The ids of every heading in `path`: a repeated heading's get -1, -2, ..."""
    if path not in cache:
        ids, repeats = set(), {}
        for _, line in prose_lines(path.read_text(encoding="utf-8")):
            match = HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = repeats.get(base, 0)
            repeats[base] = count + 1
            ids.add(base if count == 0 else f"{base}-{count}")
        cache[path] = ids
    return cache[path]


def check_link(source, target):
    """Nothing when `target` (as written in `source`) leads somewhere, else why not."""
    if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
        return None
    if target.startswith("/"):
        return f"absolute link {target}: write it relative to the page"
    path_part, _, anchor = target.partition("#")
    destination = (source.parent / path_part).resolve() if path_part else source
    if destination != ROOT and ROOT not in destination.parents:
        return f"{target} leaves the repository"
    if not destination.exists():
        return f"{target}: no such file {destination.relative_to(ROOT)}"
    if not anchor:
        return None
    if destination.suffix != ".md":
        return f"{target}: an anchor into a file that is not Markdown"
    if anchor not in anchors_of(destination):
        return f"{target}: no heading with the id '{anchor}' in {destination.relative_to(ROOT)}"
    if "--" in anchor:
        return f"{target}: the id '{anchor}' differs between GitHub and GitLab (they treat '--' apart); reword the heading"
    return None


def problems_in(source):
    for number, line in prose_lines(source.read_text(encoding="utf-8")):
        line = CODE_SPAN.sub("", line)
        for match in LINK.finditer(line):
            problem = check_link(source, match.group(1))
            if problem:
                yield f"{source.relative_to(ROOT)}:{number}: {problem}"


def main(arguments):
    files = [Path(a).resolve() for a in arguments] or [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
    problems = [problem for source in files for problem in problems_in(source)]
    for problem in problems:
        print(problem, file=sys.stderr)
    checked = ", ".join(str(f.relative_to(ROOT)) for f in files)
    if problems:
        print(f"check-links: {len(problems)} broken link(s) in {checked}", file=sys.stderr)
        return 1
    print(f"check-links: every relative link and anchor leads somewhere ({len(files)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
