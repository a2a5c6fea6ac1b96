'''
A decoder for Korvex's tests, stacked on UART: it reports every byte UART decodes and raises an
error at the byte after the number given by its option fail_after, as a faulty decoder higher
up a stack would in the middle of a capture.
'''

from .pd import Decoder
