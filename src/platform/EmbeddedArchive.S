/* data.pak, linked in as read-only bytes between two symbols. The build
   passes the archive's path as LARKSPIN_DATA_PAK. */
#ifdef LARKSPIN_DATA_PAK
    .section .rodata.larkspin_data_pak, "a"
    .balign 16
    .global larkspin_data_pak_begin
    .global larkspin_data_pak_end
larkspin_data_pak_begin:
    .incbin LARKSPIN_DATA_PAK
larkspin_data_pak_end:
    .byte 0
#endif
    .section .note.GNU-stack, "", @progbits
