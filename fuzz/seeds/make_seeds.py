#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets, one folder per target.

Text targets: files of the program's own kinds, with CR LF and LF line
ends, CP932 (Shift-JIS) and UTF-8 text, long lines, NUL bytes and cut-off
characters. text_file_fuzz and list_file_fuzz read one leading byte first
(the read limits, the entries already listed), see their sources.
Picture targets: tiny BMP, ICO and JPEG files made with ImageMagick, and
the metafile fixtures of the picture loader tests; JPEGs with an EXIF
orientation segment of each value (and a damaged one).

Run from this folder: python3 make_seeds.py
"""
import os
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', '..', 'tests', 'fixtures', 'pictures')

CP932_MOVIE = '/m/動画/ﾌｧｲﾙ.mpg'.encode('cp932')
CP932_PATTERN = '画像*.bmp'.encode('cp932')
DEFAULT_CSF = [b' 0 ', b' 13369376 ', b' 0 ', b' 1 ', b' 100 ', b' 0 ', b' 0 ', b' 100 ',
               b' 12 ', b' 5 ', b' 3000 ', b' 0 ', b' 1 ', b' 1 ', b' 1 ', b' 0 ', b' 1 ',
               b' 1 ', b' 0 ', b' 0 ', b' 0 ', b' 0 ', b' 0 ', b' 100 ']


def crlf(lines):
    return b''.join(line + b'\r\n' for line in lines)


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def text_file():
    # Leading byte: low four bits the lines to read, high four bits the
    # line limit's index (0xB_: 256 bytes, 0xC_: 1024, 0x2_: 2).
    write('text_file_fuzz', 'cp932_crlf', b'\xbf' + crlf([CP932_MOVIE, b'/m/b.mpg', CP932_PATTERN]))
    write('text_file_fuzz', 'utf8_lf_no_last_end',
          b'\xb8' + '/m/動画.avi\n*.mpg\nlast'.encode('utf-8'))
    write('text_file_fuzz', 'utf8_bom', b'\xb4' + b'\xef\xbb\xbf' + crlf([b' 5 ', b'x']))
    write('text_file_fuzz', 'long_line', b'\xb3' + crlf([b'a', b'x' * 300, b'b']))
    write('text_file_fuzz', 'short_limit', b'\x2f' + crlf([b'ab', b'abc', b'a\r']))
    write('text_file_fuzz', 'nul_bytes', b'\xcf' + b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00')
    write('text_file_fuzz', 'cr_cr_lf_lone_cr', b'\xbf' + b'a\r\r\nb\rc\r\n\r\nd\r')
    write('text_file_fuzz', 'cut_cp932', b'\xbf' + b'\x93\xae\x89\r\n\x81\n\x82\x00\xff\xa0\x80\xfd')
    write('text_file_fuzz', 'empty_lines', b'\xb5' + b'\n\r\n\n')


def settings_file():
    write('settings_file_fuzz', 'defaults_crlf', crlf(DEFAULT_CSF))
    changed = [b' 9 ', b' 3342344 ', b'-1 ', b' 2.5 ', b' 150.5 ', b' 3.5 ', b' 7 ', b' 0.5 ',
               b' 200 ', b' 0 ', b' 99999999 ', b' 1 ', b' 0 ', b' 0 ', b' 0 ', b' 1 ', b' 0 ',
               b' 0 ', b' 61 ', b' 1 ', b' 1 ', b' 1 ', b' 2 ', b' 5000 ']
    write('settings_file_fuzz', 'out_of_range_lf', b'\n'.join(changed) + b'\n')
    write('settings_file_fuzz', 'exponents', crlf(
        [b' 1E+300 ', b'-1e-300 ', b' 0 ', b' 1 ', b' 1.00000000000000022 ', b' 0 ', b' 0 ',
         b' 150.50000000000001 '] + DEFAULT_CSF[8:]))
    write('settings_file_fuzz', 'twenty_three_lines', crlf(DEFAULT_CSF[:23]))
    write('settings_file_fuzz', 'ideographic_blanks',
          crlf(['\u3000 4\u3000'.encode('cp932')] + DEFAULT_CSF[1:]))
    write('settings_file_fuzz', 'nul_line', crlf(DEFAULT_CSF[:10] + [b' 3\x00000 '] + DEFAULT_CSF[11:]))
    write('settings_file_fuzz', 'long_line', crlf(DEFAULT_CSF[:3] + [b' ' * 300 + b'1'] + DEFAULT_CSF[4:]))


def layout_file():
    numbers = [b' 1365 ', b' 2085 ', b' 8730 ', b' 5595 ', b' 3 ', b' 0 ']
    write('layout_file_fuzz', 'plain_crlf', crlf(numbers + [b'*.txt,*.doc']))
    write('layout_file_fuzz', 'cp932_pattern', crlf(numbers[:4] + [b' 6 ', b' 1 ', CP932_PATTERN]))
    write('layout_file_fuzz', 'lf_no_last_end', b'\n'.join([b'-60', b' 150.5', b'9000', b'6000',
                                                            b' 9', b'-1', b'   *.mpg']))
    write('layout_file_fuzz', 'far_values', crlf([b' 1e30 ', b'-1e30 ', b' 0.0009765625 ',
                                                  b' 8388607.5 ', b' 2.5 ', b' 1.5 ', b'\r*.a']))
    write('layout_file_fuzz', 'six_lines', crlf(numbers))
    write('layout_file_fuzz', 'nul_pattern', crlf(numbers + [b'*.a\x00*.b']))
    # Half-width katakana: one byte in CP932, three in UTF-8.
    write('layout_file_fuzz', 'long_cp932_pattern', crlf(numbers + [b'\xb6' * 30000]))


def list_file():
    # Leading byte: 0x20 an empty list, 0x05 one slot left (2001 listed).
    write('list_file_fuzz', 'cp932_crlf', b'\x20' + crlf([CP932_MOVIE, b'/m/b.mpg', b'/m/b.mpg']))
    write('list_file_fuzz', 'lf_empty_line', b'\x20' + b'/a.mpg\n/b.mpg\n\n/c.mpg')
    write('list_file_fuzz', 'fills_the_slots', b'\x04' + crlf([b'/a.mpg', b'/b.mpg', b'/c.mpg']))
    write('list_file_fuzz', 'all_slots', b'\x20' + crlf([b'/%d' % i for i in range(2002)]))
    write('list_file_fuzz', 'binary', b'\x20' + b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00')
    write('list_file_fuzz', 'cr_inside', b'\x20' + b'/a.mpg\r\r\n/b\rc.mpg\r\n')
    write('list_file_fuzz', 'long_line', b'\x20' + crlf([b'/a.mpg', b'/' + b'x' * 32768]))
    write('list_file_fuzz', 'long_cp932_line', b'\x20' + crlf([b'/a.mpg', b'/' + b'\xb6' * 12000]))


def pictures():
    shutil.rmtree(os.path.join(HERE, 'picture_loader_fuzz'), ignore_errors=True)
    shutil.rmtree(os.path.join(HERE, 'jpeg_fuzz'), ignore_errors=True)
    for target in ('picture_loader_fuzz', 'jpeg_fuzz'):
        os.makedirs(os.path.join(HERE, target))
    for name in ('shapes.emf', 'shapes.wmf', 'shapes_plain.wmf'):
        shutil.copy(os.path.join(FIXTURES, name), os.path.join(HERE, 'picture_loader_fuzz', name))
    made = [
        ('picture_loader_fuzz', 'rgb24.bmp', ['-size', '5x3', 'gradient:red-blue', '-type', 'TrueColor', 'BMP3:']),
        ('picture_loader_fuzz', 'palette8.bmp', ['-size', '4x4', 'plasma:', '-colors', '16', '-type', 'Palette', 'BMP3:']),
        ('picture_loader_fuzz', 'mono.bmp', ['-size', '9x2', 'pattern:checkerboard', '-monochrome', 'BMP3:']),
        ('picture_loader_fuzz', 'argb32.bmp', ['-size', '3x3', 'xc:#ff000080', '-alpha', 'on', 'BMP:']),
        ('picture_loader_fuzz', 'icon.ico', ['-size', '16x16', 'xc:green', 'ICO:']),
        ('jpeg_fuzz', 'baseline.jpg', ['-size', '16x8', 'gradient:red-blue', '-quality', '50', 'JPEG:']),
        ('jpeg_fuzz', 'progressive.jpg', ['-size', '9x7', 'plasma:', '-interlace', 'JPEG', '-quality', '40', 'JPEG:']),
        ('jpeg_fuzz', 'grey.jpg', ['-size', '8x8', 'gradient:', '-colorspace', 'Gray', '-quality', '40', 'JPEG:']),
        ('jpeg_fuzz', 'subsampled.jpg', ['-size', '17x3', 'xc:orange', '-sampling-factor', '2x2', '-quality', '30', 'JPEG:']),
    ]
    for target, name, args in made:
        data = subprocess.run(['convert', '-seed', '1', '-strip'] + args[:-1] + [args[-1] + '-'],
                              check=True, capture_output=True).stdout
        write(target, name, data)
    jpeg_orientations()
    # The loader with a GUI application object starts from the same
    # pictures, and from a WMF whose bitmap claims 2^31 colours.
    gui = os.path.join(HERE, 'picture_loader_gui_fuzz')
    shutil.rmtree(gui, ignore_errors=True)
    shutil.copytree(os.path.join(HERE, 'picture_loader_fuzz'), gui)
    write('picture_loader_gui_fuzz', 'bitmap_claiming_2g_colours.wmf', wmf_with_bitmap(8, 0x7FFFFFFF))


def exif_orientation_segment(value, motorola=False, ifd_offset=8):
    """The APP1 segment of an EXIF block holding one tag, the orientation
    (0x0112, SHORT, count 1) in IFD0 at ifd_offset: 36 bytes."""
    order = '>' if motorola else '<'
    tiff = (b'MM' if motorola else b'II') + struct.pack(order + 'HI', 42, ifd_offset)
    tiff += struct.pack(order + 'HHHIHHI', 1, 0x0112, 3, 1, value, 0, 0)
    data = b'Exif\x00\x00' + tiff
    return b'\xff\xe1' + struct.pack('>H', len(data) + 2) + data


def quarters_jpeg(width, height):
    """A picture whose quarters have four colours, as a baseline JPEG."""
    left, top = width // 2, height // 2
    draw = []
    for colour, x0, y0, x1, y1 in (('#c81414', 0, 0, left - 1, top - 1),
                                   ('#3ce63c', left, 0, width - 1, top - 1),
                                   ('#1414a0', 0, top, left - 1, height - 1),
                                   ('#f0f0f0', left, top, width - 1, height - 1)):
        draw += ['-fill', colour, '-draw', 'rectangle %d,%d %d,%d' % (x0, y0, x1, y1)]
    return subprocess.run(['convert', '-strip', '-size', '%dx%d' % (width, height), 'xc:black'] + draw
                          + ['-quality', '90', 'JPEG:-'], check=True, capture_output=True).stdout


def jpeg_orientations():
    # The photos of each EXIF orientation, one in Motorola byte order, one
    # whose size is no multiple of the MCU, and one whose IFD lies past its
    # segment; the segment goes right after the start of image.
    def tagged(jpeg, segment):
        return jpeg[:2] + segment + jpeg[2:]
    quarters = quarters_jpeg(64, 48)
    for value in range(1, 9):
        write('jpeg_fuzz', 'orientation%d.jpg' % value, tagged(quarters, exif_orientation_segment(value)))
    write('jpeg_fuzz', 'orientation6_motorola.jpg', tagged(quarters, exif_orientation_segment(6, motorola=True)))
    write('jpeg_fuzz', 'orientation6_61x45.jpg', tagged(quarters_jpeg(61, 45), exif_orientation_segment(6)))
    write('jpeg_fuzz', 'orientation6_ifd_past_segment.jpg',
          tagged(quarters, exif_orientation_segment(6, ifd_offset=40)))


def wmf_record(function, payload):
    return struct.pack('<IH', (6 + len(payload)) // 2, function) + payload


def wmf_with_bitmap(header_size, colours_used):
    """A WMF without the placeable header: SetWindowExt 4 x 4, a StretchDIB
    of a 4 x 4 bitmap at 8 bits with the given info header size and colour
    count, 16 colours and the pixels, then the end record (186 bytes)."""
    window_ext = wmf_record(0x020C, struct.pack('<hh', 4, 4))
    info = struct.pack('<IiiHHIIiiII', header_size, 4, 4, 1, 8, 0, 16, 0, 0, colours_used, 0)
    stretch = wmf_record(0x0F43, struct.pack('<IH8h', 0x00CC0020, 0, 4, 4, 0, 0, 4, 4, 0, 0) + info
                         + b'\x00\xff\x00\x00' * 16 + bytes(16 + 4))
    end = wmf_record(0, b'')
    records = window_ext + stretch + end
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(records)) // 2, 0, len(stretch) // 2, 0)
    return header + records


text_file()
settings_file()
layout_file()
list_file()
pictures()
