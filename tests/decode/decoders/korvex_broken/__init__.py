'''
A decoder for Korvex's tests that the decoder library refuses to load: it lacks the reset()
method every decoder must have.
'''

from .pd import Decoder
