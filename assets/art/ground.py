"""Sprites of this group: name -> function returning the sheet (PIL RGBA)."""

SPRITES = {}
