/* The program's own pictures, besides the skin: the window icon in three
   sizes and the hand cursor, linked in as read-only bytes. The build passes
   each file's path. */
    .section .rodata.larkspin_program_resources, "a"
    .balign 16
    .global larkspin_icon_48_begin
    .global larkspin_icon_48_end
larkspin_icon_48_begin:
    .incbin LARKSPIN_ICON_48
larkspin_icon_48_end:
    .balign 16
    .global larkspin_icon_32_begin
    .global larkspin_icon_32_end
larkspin_icon_32_begin:
    .incbin LARKSPIN_ICON_32
larkspin_icon_32_end:
    .balign 16
    .global larkspin_icon_16_begin
    .global larkspin_icon_16_end
larkspin_icon_16_begin:
    .incbin LARKSPIN_ICON_16
larkspin_icon_16_end:
    .balign 16
    .global larkspin_cursor_hand_begin
    .global larkspin_cursor_hand_end
larkspin_cursor_hand_begin:
    .incbin LARKSPIN_CURSOR_HAND
larkspin_cursor_hand_end:
    .byte 0
    .section .note.GNU-stack, "", @progbits
