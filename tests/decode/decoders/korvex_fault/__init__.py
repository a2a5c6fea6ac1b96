'''
A decoder for Korvex's tests: it reports every rising edge of its channel and raises an error
at the first rising edge at or after the sample given by its option fail_at, as a faulty
decoder would in the middle of a capture.
'''

from .pd import Decoder
