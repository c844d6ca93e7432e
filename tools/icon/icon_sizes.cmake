# The sizes in pixels at which the icon's artwork is rendered from its SVG
# master: the hicolor theme's, which launchers pick from. The Windows icon
# takes 48, 32 and 16 of them.
set(KESTRUNE_HICOLOR_SIZES 16 32 48 64 128 256)
