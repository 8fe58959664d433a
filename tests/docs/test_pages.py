"""The README as a front page and the pages in docs/ it links to: the commands a newcomer needs come
first, CI runs the test command the README gives, and every link between the pages and to their
pictures leads somewhere."""

import os
import re
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGES = ["README.md"] + sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(ROOT, "docs"))
                               if name.endswith(".md"))


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as file:
        return file.read()


def anchors(text):
    """The anchors GitHub gives the headings of a page."""
    found = set()
    in_code = False
    for line in text.splitlines():
        if line.startswith("```"):
            in_code = not in_code
        elif not in_code and (heading := re.match(r"#+ (.*)", line)):
            found.add(re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-"))
    return found


class Pages(unittest.TestCase):
    def test_the_front_page_starts_with_what_it_is_and_the_two_commands(self):
        lines = read("README.md").splitlines()
        self.assertLessEqual(len(lines), 250)
        first = "\n".join(lines[:15])
        self.assertIn("Marquell is", first)
        self.assertRegex(first, r"!\[[^\]]*\]\(docs/\w[\w-]*\.png\)")
        self.assertRegex(first, r"(?m)^\./dev run\b")
        self.assertRegex(first, r"(?m)^\./dev test\b")

    def test_ci_runs_the_readmes_test_command(self):
        command = re.search(r"(?m)^(\./dev test)\b", read("README.md")).group(1)
        steps = [line for line in read(".ci/run").splitlines() if line and not line.startswith("#")]
        self.assertIn(command, steps)

    def test_every_link_leads_to_a_file_and_a_heading_that_exist(self):
        for page in PAGES:
            text = read(page)
            folder = os.path.dirname(page)
            for target in re.findall(r"\]\(([^)\s]+)\)", text) + re.findall(r'src="([^"]+)"', text):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                with self.subTest(page=page, link=target):
                    linked = os.path.normpath(os.path.join(folder, path)) if path else page
                    self.assertTrue(os.path.exists(os.path.join(ROOT, linked)), linked)
                    if anchor:
                        self.assertIn(anchor, anchors(read(linked)))


if __name__ == "__main__":
    unittest.main()
