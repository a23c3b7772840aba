// Script execution library.
