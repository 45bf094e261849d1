"""Draws the hands and the face of an OpenPose JSON as the ControlNet preprocessors' drawing
code does with OpenCV (each hand's 20 edges 2 pixels thick in hue i / 20 with blue joint dots
of radius 4, then the face's points as white dots of radius 3, points at pixel 0 left out),
over a render's body picture, and compares the result with the render's pictures of the body
and hands and of the whole person. Run as: preprocessor_drawing.py JSON BODY HANDS FULL.
Prints the differing pixels of each and exits 1 when any differ."""
import colorsys
import json
import sys

import cv2
import numpy

EDGES = [[0, 1], [1, 2], [2, 3], [3, 4], [0, 5], [5, 6], [6, 7], [7, 8], [0, 9], [9, 10],
         [10, 11], [11, 12], [0, 13], [13, 14], [14, 15], [15, 16], [0, 17], [17, 18], [18, 19],
         [19, 20]]


def points(values, width, height):
    """The points as the preprocessors keep them: x and y over the canvas, None when not found."""
    return [None if values[i + 2] == 0 else (values[i] / width, values[i + 1] / height)
            for i in range(0, len(values), 3)]


def pixel(point, width, height):
    return int(point[0] * width), int(point[1] * height)


def draw_hand(canvas, hand):
    height, width = canvas.shape[:2]
    for i, (a, b) in enumerate(EDGES):
        if hand[a] is None or hand[b] is None:
            continue
        (x1, y1), (x2, y2) = pixel(hand[a], width, height), pixel(hand[b], width, height)
        if min(x1, y1, x2, y2) > 0:
            colour = numpy.array(colorsys.hsv_to_rgb(i / float(len(EDGES)), 1.0, 1.0)) * 255
            cv2.line(canvas, (x1, y1), (x2, y2), colour, thickness=2)
    for point in hand:
        if point is not None and min(pixel(point, width, height)) > 0:
            cv2.circle(canvas, pixel(point, width, height), 4, (0, 0, 255), thickness=-1)


def draw_face(canvas, face):
    height, width = canvas.shape[:2]
    for point in face:
        if point is not None and min(pixel(point, width, height)) > 0:
            cv2.circle(canvas, pixel(point, width, height), 3, (255, 255, 255), thickness=-1)


def rgb(path):
    return cv2.cvtColor(cv2.imread(path), cv2.COLOR_BGR2RGB)


def main(json_path, body_path, hands_path, full_path):
    keypoints = json.load(open(json_path))
    width, height = keypoints["canvas_width"], keypoints["canvas_height"]
    hands = rgb(body_path)
    for person in keypoints["people"]:
        draw_hand(hands, points(person["hand_left_keypoints_2d"], width, height))
        draw_hand(hands, points(person["hand_right_keypoints_2d"], width, height))
    full = hands.copy()
    for person in keypoints["people"]:
        draw_face(full, points(person["face_keypoints_2d"], width, height))
    differing = [int(numpy.any(rgb(path) != drawn, axis=2).sum())
                 for path, drawn in ((hands_path, hands), (full_path, full))]
    print(*differing)
    return 1 if any(differing) else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
