#!/usr/bin/python3
"""The real program as a screen reader meets it, through AT-SPI alone.

Starts the program (argument 1) in its run folder (argument 2), inside a
session whose bus can start the accessibility bus, and then, with nothing but
python3-pyatspi (and the keyboard, through xdotool):
  - finds the main window as a frame named with its caption;
  - reads the names of the result list, the reading pane, the search box and
    the status bar;
  - presses "全文朗读" and "暂停朗读": no error box;
  - searches by author through the search box, "作者" and "查找": the list
    changes, and the line beside it says how many poems were found, also as
    an event a screen reader hears, after each search;
  - with an author's poem shown, "作者简介" shows the author's page, "全部作品"
    lists their poems, "随机一首" shows a poem again, and the check box "繁體"
    shows the pane in traditional characters and back; the splitter between
    the list and the pane is a separator with actions that move it;
  - Ctrl+= (no Shift) enlarges the pane's text, Ctrl+0 sizes it back;
  - opens the pane's menu with the Menu key: it opens at the caret, not at the
    mouse;
  - presses "关于Vennali": the About dialog opens; "返回" closes it.
Prints one line per check; exits 1 on the first that fails.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CAPTION = "《Vennali全集》 一部承诗启曲、绝唱千古的长短句总集"
ABOUT_CAPTION = "Vennali 真人语音朗读版"
# A check that something did not happen waits this long.
QUIET_SECONDS = 3
# Anything the program is asked to do shows within this time, or never.
DEADLINE_SECONDS = 60


class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok:", what, flush=True)


# What received the focus, as the bus reported it.
focused = []


def on_focus(event):
    if event.detail1:
        focused.append(event.source)


# The names objects were given while the program ran, as the bus announced them.
renamed = []


def on_name_change(event):
    try:
        renamed.append(event.source.name)
    except Exception:  # the object may be gone already
        pass


def pump():
    """Delivers the events the bus has sent."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(probe, what, seconds=DEADLINE_SECONDS):
    """Polls probe() until it gives something true; that is returned."""
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = probe()
        except Exception:  # an object may go away while it is read
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise CheckFailed("not within %d s: %s" % (seconds, what))
        time.sleep(0.1)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    """The node and its descendants, leaving out the insides of tables and
    menus (a table has a child for each of its thousands of cells)."""
    yield node
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU):
        return
    for child in children(node):
        if child is not None:
            yield from walk(child)


def find(root, role, name=None, prefix=False):
    """The first node of the role (any role: None) and name."""
    for node in walk(root):
        try:
            if role is not None and node.getRole() != role:
                continue
            if name is None or node.name == name or (prefix and node.name.startswith(name)):
                return node
        except Exception:
            continue
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def press(node):
    """Runs the node's press (or click, or jump) action."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "click", "jump", "Toggle"):
        if wanted in names:
            check(action.doAction(names.index(wanted)), "%s: %s" % (node.name, wanted))
            return
    raise CheckFailed("%s has no press action, only %s" % (node.name, names))


def program_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def top_windows(app, role):
    return [w for w in children(app) if w is not None and w.getRole() == role and showing(w)]


def no_error_box(app, after):
    """No message box (an alert, or a dialog other than About) shows up."""
    end = time.monotonic() + QUIET_SECONDS
    while time.monotonic() < end:
        for window in children(app):
            if window is None or not showing(window):
                continue
            if window.getRole() == pyatspi.ROLE_ALERT or (
                    window.getRole() == pyatspi.ROLE_DIALOG and window.name != ABOUT_CAPTION):
                text = " ".join(n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL)
                raise CheckFailed("a message box after %s: %s %s" % (after, window.name, text))
        time.sleep(0.1)
    check(True, "no message box after " + after)


def xdotool(*arguments):
    subprocess.run(("xdotool",) + arguments, check=True)


def run(program, run_dir):
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    process = subprocess.Popen([program], cwd=run_dir)
    try:
        app = wait_for(lambda: program_application(process.pid), "the program on the accessibility bus")
        frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, CAPTION), "a frame named with the caption")
        check(frame.name == CAPTION, "the main window is a frame named " + CAPTION)

        table = wait_for(lambda: find(frame, pyatspi.ROLE_TABLE), "the result list")
        check(table.name == "作品列表", "the result list is named 作品列表")
        pane = find(frame, pyatspi.ROLE_TEXT, "正文")
        check(pane is not None, "the reading pane is named 正文")
        search = find(frame, pyatspi.ROLE_TEXT, "请输入：")
        check(search is not None, "the search box is named 请输入：")
        status = find(frame, None, "状态栏")
        check(status is not None, "the status bar is named 状态栏")
        for name, role in (("官方主页", pyatspi.ROLE_LINK), ("软件主页：", pyatspi.ROLE_LINK)):
            check(find(frame, role, name, prefix=True) is not None, name + " is a link")

        read = find(frame, pyatspi.ROLE_PUSH_BUTTON, "全文朗读")
        stop = find(frame, pyatspi.ROLE_PUSH_BUTTON, "暂停朗读")
        about = find(frame, pyatspi.ROLE_PUSH_BUTTON, "关于Vennali")
        check(read and stop and about, "全文朗读, 暂停朗读 and 关于Vennali are push buttons")
        press(read)
        no_error_box(app, "全文朗读")
        press(stop)
        no_error_box(app, "暂停朗读")

        rows_before = table.queryTable().nRows
        author = find(frame, pyatspi.ROLE_RADIO_BUTTON, "作者")
        press(author)
        wait_for(lambda: author.getState().contains(pyatspi.STATE_CHECKED), "作者 checked")
        search.queryEditableText().setTextContents("李清照")
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "查找"))
        rows_after = wait_for(lambda: table.queryTable().nRows != rows_before and table.queryTable().nRows,
                              "the list to change")
        check(0 < rows_after < rows_before, "the search by author lists %d of %d poems" % (rows_after, rows_before))
        said = "共 %d 首" % rows_after
        wait_for(lambda: find(frame, pyatspi.ROLE_LABEL, said), "a line that says " + said)
        check(True, "the line beside the list says " + said)
        wait_for(lambda: said in renamed, "the bus to announce " + said)
        check(True, "a screen reader hears " + said)
        # The same search again gives the same line, which is said again.
        del renamed[:]
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "查找"))
        wait_for(lambda: said in renamed, "the bus to announce " + said + " again")
        check(True, "a screen reader hears it again after the same search")

        # What a reader reaches from the shown poem: its author's page and works,
        # a poem at random, the traditional script.
        def pane_text():
            text = pane.queryText()
            return text.getText(0, text.characterCount)
        author_page = find(frame, pyatspi.ROLE_PUSH_BUTTON, "作者简介")
        works = find(frame, pyatspi.ROLE_PUSH_BUTTON, "全部作品")
        random_poem = find(frame, pyatspi.ROLE_PUSH_BUTTON, "随机一首")
        traditional = find(frame, pyatspi.ROLE_CHECK_BOX, "繁體")
        check(author_page and works and random_poem and traditional,
              "作者简介, 全部作品 and 随机一首 are push buttons, 繁體 a check box")
        press(author_page)
        wait_for(lambda: pane_text().lstrip("\u3000").startswith("李清照\n共收词"), "the pane to show 李清照's page")
        check(True, "作者简介 shows the author's page")
        press(works)
        wait_for(lambda: table.queryTable().nRows == rows_after, "the list of 李清照's poems")
        check(True, "全部作品 lists the author's %d poems" % rows_after)
        simplified = pane_text()
        press(traditional)
        wait_for(lambda: traditional.getState().contains(pyatspi.STATE_CHECKED), "繁體 checked")
        wait_for(lambda: pane_text() != simplified, "the pane in traditional characters")
        check(len(pane_text()) == len(simplified), "繁體 shows the same poem in traditional characters")
        press(traditional)
        wait_for(lambda: pane_text() == simplified, "the pane in simplified characters again")
        check(True, "繁體 again shows it as before")
        press(author_page)
        wait_for(lambda: "共收词" in pane_text(), "the author's page again")
        press(random_poem)
        wait_for(lambda: "共收词" not in pane_text(), "a poem in the pane")
        no_error_box(app, "随机一首")
        splitter = find(frame, pyatspi.ROLE_SEPARATOR, "列表与正文的分界")
        check(splitter is not None and splitter.queryAction().nActions >= 2,
              "the splitter is a separator named 列表与正文的分界 with actions")

        # The Menu key on the pane, the mouse far away in a corner. There is
        # no window manager: the keyboard is given to the window directly.
        window = subprocess.run(("xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                 "--name", "Vennali全集"),
                                check=True, capture_output=True, text=True).stdout.split()[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "1279", "1023")
        pane.queryComponent().grabFocus()
        wait_for(lambda: pane.getState().contains(pyatspi.STATE_FOCUSED), "the pane focused")
        text = pane.queryText()

        # Ctrl+= as the keyboard sends it (no Shift), then Ctrl+0.
        def glyph_height():
            return text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)[3]
        designed = glyph_height()
        xdotool("key", "ctrl+equal")
        wait_for(lambda: glyph_height() > designed, "Ctrl+= to enlarge the pane's text")
        check(True, "Ctrl+= enlarges the pane's text")
        xdotool("key", "ctrl+0")
        wait_for(lambda: glyph_height() == designed, "Ctrl+0 to give the designed size back")
        check(True, "Ctrl+0 gives the designed size back")
        text.setCaretOffset(min(20, text.characterCount))
        focused.clear()
        caret = text.getCharacterExtents(text.caretOffset, pyatspi.DESKTOP_COORDS)
        xdotool("key", "Menu")
        # A pop-up menu is no child of the application: a screen reader
        # learns of it from the focus moving onto its first item.
        xdotool("key", "Down")
        item = wait_for(lambda: next((n for n in focused if n.getRole() == pyatspi.ROLE_MENU_ITEM
                                      and n.name == "复制所选"), None), "focus on the pane menu's first item")
        menu = item.parent
        where = menu.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        check(abs(where[0] - caret[0]) < 40 and abs(where[1] - caret[1]) < 40,
              "the pane's menu opens at the caret (%d,%d), not at the mouse: menu at (%d,%d)"
              % (caret[0], caret[1], where[0], where[1]))
        xdotool("key", "Escape")
        wait_for(lambda: not showing(menu), "the menu to close")

        press(about)
        dialog = wait_for(lambda: next((d for d in top_windows(app, pyatspi.ROLE_DIALOG)
                                        if d.name == ABOUT_CAPTION), None), "the About dialog")
        check(showing(dialog), "关于Vennali opens the About dialog")
        check(find(dialog, pyatspi.ROLE_LINK, "官方主页") is not None, "the dialog's 官方主页 is a link")
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "返回"))
        wait_for(lambda: not showing(dialog), "the About dialog to close")
        check(True, "返回 closes it")
        return 0
    except CheckFailed as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: screen_reader_walk.py PROGRAM RUN_DIR")
    sys.exit(run(sys.argv[1], sys.argv[2]))
