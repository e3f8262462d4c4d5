"""Builders of the game's data folders, one module per folder (see import_rom.py)."""
