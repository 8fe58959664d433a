"""What the widget paints, as the end-to-end tests look for it on screen: the colours of its areas
(with the fallback accent, Wine having no desktop accent) and the sizes of its views."""

# The plaque
FACE = "#101317"
ACCENT = "#00ffff"  # the outline in the fallback accent, cyan
COLOUR_KEY = "#010203"  # see-through: never on screen
SHUTDOWN, RESTART = "#5f1118", "#13233a"
SETTINGS_BUTTON = "#1d2831"
START_TOGGLE = "#08242b"  # ringed in the accent while the start is on

# The power warning
WARNING_PANEL = "#220b0d"
ABORT, CONFIRM = "#b91c1c", "#15803d"
CONFIRM_UNAVAILABLE = "#4b5057"  # its face once the command did not go through
FAILURE_LINE = "#ffffff"  # "Shutdown did not start: ..."

# The settings window
ENTRY = "#171b1f"
CANCEL, SAVE = "#2c3136", "#164030"
CHECK_BOX_TEXT = "#d7dde3"
WRITE_FAILURE_TEXT = "#f59e0b"  # "The settings file could not be written."

# The plaque's (width, height) by DPI.
PLAQUE_SIZE = {96: (292, 154), 144: (438, 231)}
# Where the plaque stands on the 1920 x 1080 test screen without a saved position, at 96 DPI.
PLAQUE_AT = (1608, 866)
# The band of the plaque that the role's text crosses at 96 DPI: left, top, right, bottom from its corner.
ROLE_BAND = (14, 40, 200, 60)
